#pragma once
// The six-step onboarding wizard of this build: its steps, the checks that
// hold a step back, the draft kept on the device between visits, and the
// business profile built from the finished form.
//
// The form is a flat record the wizard page keeps: first, last, bizName,
// staff ("solo" | "small" | "team"), phone, email, addr, pin, city, state,
// gstStatus ("registered" | "unregistered" | "composition" | "unsure"),
// gstin, upiId, logo, signature. Missing fields count as empty.
//
// Pure functions may be called from any thread; those taking a Store run on
// the core thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class DeviceStorage;
class Store;

// The brand this build creates businesses under (the profile's `app`).
inline constexpr std::string_view APP_ID = "brisko";

// The 28 states and 8 union territories, for the state suggestions.
extern const std::array<std::string_view, 36> INDIAN_STATES;

inline constexpr std::array<std::string_view, 6> WIZARD_STEPS = {"you", "type", "biz", "contact", "tax", "brand"};
// The form's fields. `staff` is one of STAFF_SIZES and `gstStatus` one of the
// four GST statuses; every other field is text.
inline constexpr std::array<std::string_view, 15> WIZARD_FORM_FIELDS = {
    "first", "last", "bizName", "staff", "phone", "email", "addr", "pin",
    "city",  "state", "gstStatus", "gstin", "upiId", "logo", "signature"};
inline constexpr std::array<std::string_view, 3> STAFF_SIZES = {"solo", "small", "team"};
// How long a draft may wait: 7 days.
inline constexpr int64_t kDraftMaxAgeMs = 604'800'000;

// True for the four GST statuses of a profile.
bool isGstStatus(std::string_view status);
// Every business with a GST registration has a GSTIN, composition dealers
// too (their bills of supply carry it); only an unregistered one has none.
bool gstStatusHasGstin(std::string_view status);
// "" or a mailbox address: something@domain.tld, no spaces.
bool isEmailAddress(std::string_view text);
// "" or an Indian PIN code: six digits, the first not 0.
bool isPinCode(std::string_view text);

// A GSTIN as it is kept: upper-case, without spaces, at most 15 characters.
std::string cleanGstin(std::string_view text);
// Digits only, cut to `max` digits (0: no cut).
std::string digitsOnly(std::string_view text, size_t max = 0);
// The text without spaces, tabs and line breaks (a password, an account number).
std::string withoutSpaces(std::string_view text);

// Why the wizard may not leave `step` with `form`: {field, error} with the
// English sentence, or null when it may. An unknown step has nothing to check.
Json wizardStepError(std::string_view step, const Json& form);

// The business profile of a finished form (empty name "My Business", owner
// "Owner", address "India"; the GSTIN unless unregistered; images
// only as image data addresses).
Json wizardProfile(const Json& form);

// The form as the page keeps it: only the fields above, each holding text
// within its limit (wizardFieldLimit), and `staff` and `gstStatus` only with
// one of their choices.
Json wizardForm(const Json& form);

// The stored draft {step, form} when it is younger than 7 days at `nowMs`
// and readable; otherwise nullopt (an older or unreadable draft is forgotten).
// The form comes back as wizardForm keeps it.
std::optional<Json> readWizardDraft(std::string_view stored, int64_t nowMs);
// The text stored for a draft: {at, step, form as wizardForm keeps it} (an
// unknown step becomes the first).
std::string wizardDraftText(int64_t nowMs, std::string_view step, const Json& form);

// The wizard's starting point: the draft when one is waiting, else the
// first step with the signed-in account's name and e-mail filled in.
// {step, form, resumed}.
Json wizardStart(Store& store, DeviceStorage* storage);
// Keeps the form as the draft. False with a sentence when the device could not keep it.
Result<bool> saveWizardDraft(Store& store, DeviceStorage* storage, std::string_view step, const Json& form);
Result<bool> clearWizardDraft(Store& store, DeviceStorage* storage);

}  // namespace brisko
