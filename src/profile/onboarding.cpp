/*
 * Holds the rules of the onboarding wizard: what each step accepts, how the finished form becomes
 * a business profile, and how a half-done form survives as a draft in the device preferences.
 * Draft forms pass through wizardForm both when written and when read back, so a stored draft is
 * not relied on to be well formed. wizardStepError reports problems to the user, while
 * wizardProfile never refuses and fills gaps with defaults, so the step checks have to run before
 * it. The small text checks and cleaners in between are also used by the profile edits in the
 * settings.
 */
#include "profile/onboarding.hpp"

#include <algorithm>

#include "billing/gstin.hpp"
#include "core/field_rules.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "profile/profile_fields.hpp"
#include "shell/device_prefs.hpp"
#include "shell/texts.hpp"

namespace brisko {

// The size is part of the type: a further name needs the 36 raised here and in the declaration,
// while a removed one would leave an empty entry at the end. gstinStateName returns these
// spellings.
const std::array<std::string_view, 36> INDIAN_STATES = {
    "Andhra Pradesh", "Arunachal Pradesh", "Assam", "Bihar", "Chhattisgarh", "Goa", "Gujarat", "Haryana",
    "Himachal Pradesh", "Jharkhand", "Karnataka", "Kerala", "Madhya Pradesh", "Maharashtra", "Manipur",
    "Meghalaya", "Mizoram", "Nagaland", "Odisha", "Punjab", "Rajasthan", "Sikkim", "Tamil Nadu", "Telangana",
    "Tripura", "Uttar Pradesh", "Uttarakhand", "West Bengal",
    // Union territories.
    "Andaman and Nicobar Islands", "Chandigarh", "Dadra and Nagar Haveli and Daman and Diu", "Delhi",
    "Jammu and Kashmir", "Ladakh", "Lakshadweep", "Puducherry"};

namespace {

constexpr const char* kLettersNeeded = "Please enter at least 2 letters.";
constexpr const char* kGstinBad = "This GSTIN does not look right. Check all 15 characters.";

// A form that is not an object reads as all blank, so the step checks and wizardProfile need no
// test of their own.
std::string formText(const Json& form, std::string_view key) {
  return form.is_object() ? textField(form, key) : std::string();
}

// Letters in a name: ASCII letters, and every character beyond ASCII other
// than the no-break space and general punctuation, so names written in
// Devanagari or Bengali count as they should.
size_t letterCount(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++n;
      ++i;
      continue;
    }
    // The lead byte gives the length of the UTF-8 sequence. A stray continuation byte counts as a
    // length of 1, so the loop always moves forward.
    size_t len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
    // The mask keeps the payload bits of the lead byte, 0x0F for a length of 3. The bytes E0 A4 B0
    // build up as 0, then 0x24, then 0x930, a Devanagari letter. The bound on i + k stops a
    // sequence cut off at the end from being read past the text.
    unsigned cp = len == 1 ? c : (c & (0xFF >> (len + 1)));
    for (size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    // The skipped range 0x2000 to 0x206F includes zero-width characters and dashes, so a name made
    // of invisible characters does not reach two letters.
    if (cp != 0xA0 && !(cp >= 0x2000 && cp <= 0x206F)) ++n;
    i += len;
  }
  return n;
}

bool isImageData(const std::string& url) {
  // Looks at the prefix only, in exact lower case; the base64 data after it is not decoded. Other
  // image types and ordinary web addresses do not match.
  for (const char* kind : {"data:image/png;base64,", "data:image/jpeg;base64,", "data:image/webp;base64,"})
    if (url.rfind(kind, 0) == 0) return true;
  return false;
}

bool isStep(std::string_view step) {
  return std::find(WIZARD_STEPS.begin(), WIZARD_STEPS.end(), step) != WIZARD_STEPS.end();
}

}  // namespace

bool isGstStatus(std::string_view s) {
  return s == "registered" || s == "unregistered" || s == "composition" || s == "unsure";
}

// Everything but "unregistered" keeps its GSTIN, including "composition" and a missing status. A
// profile without gstStatus therefore does not lose its GSTIN in setBusiness.
bool gstStatusHasGstin(std::string_view status) { return status != "unregistered"; }

bool isEmailAddress(std::string_view text) {
  // Empty passes because the field is optional; a caller that needs an address must test for
  // emptiness itself, as smtpLinked does.
  if (text.empty()) return true;
  const size_t at = text.find('@');
  if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
  // Refuses spaces and control characters. Without the cast, bytes beyond ASCII could be negative
  // and be refused as well.
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ') return false;
  const std::string_view domain = text.substr(at + 1);
  const size_t dot = domain.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size() && domain.front() != '.' &&
         domain.find("..") == std::string_view::npos;
}

bool isPinCode(std::string_view text) {
  if (text.empty()) return true;
  // An Indian PIN code does not begin with 0, so "411001" passes and "011001" does not.
  return text.size() == 6 && text[0] >= '1' && text[0] <= '9' &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string cleanGstin(std::string_view text) {
  // Stops at 15 characters and drops the rest. Other characters such as hyphens are kept, so they
  // are left for the checksum or length test to catch.
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    if (out.size() == 15) break;
  }
  return out;
}

std::string digitsOnly(std::string_view text, size_t max) {
  std::string out;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    out.push_back(c);
    // A `max` of 0 means no limit; otherwise the digits after the first `max` are dropped.
    if (max && out.size() == max) break;
  }
  return out;
}

std::string withoutSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

Json wizardStepError(std::string_view step, const Json& form) {
  // A refusal names the form field, so the page can point to it. The first problem found is
  // returned; null means the step may be left, which is also the answer for a step without rules.
  auto refuse = [](const char* field, const std::string& error) { return Json{{"field", field}, {"error", error}}; };
  if (step == "you" && letterCount(trimText(formText(form, "first"))) < 2) return refuse("first", kLettersNeeded);
  if (step == "biz" && letterCount(trimText(formText(form, "bizName"))) < 2) return refuse("bizName", kLettersNeeded);
  if (step == "tax") {
    // A missing status is checked like "registered", because that is what wizardProfile will store
    // for it.
    const std::string status = formText(form, "gstStatus");
    const std::string gstin = cleanGstin(formText(form, "gstin"));
    // A wrong GSTIN would print on every bill; an empty one may be added later.
    if ((status.empty() || gstStatusHasGstin(status)) && !gstin.empty() && !gstinChecksum(gstin))
      return refuse("gstin", kGstinBad);
  }
  if (step == "contact") {
    if (!isEmailAddress(trimText(formText(form, "email")))) return refuse("email", keyedError("ob_email_bad").message);
    // Checked in the form wizardProfile will store: "411 001" becomes "411001" and passes, while
    // "41100" is refused.
    if (!isPinCode(digitsOnly(formText(form, "pin"), 6))) return refuse("pin", keyedError("ob_pin_bad").message);
  }
  return nullptr;
}

Json wizardProfile(const Json& form) {
  std::string name = trimText(formText(form, "bizName"));
  if (name.empty()) name = "My Business";
  // The outer trim removes the joining space when only one of the two names is given.
  std::string owner = trimText(trimText(formText(form, "first")) + " " + trimText(formText(form, "last")));
  if (owner.empty()) owner = "Owner";
  const std::string addrLine = trimText(formText(form, "addr"));
  const std::string city = trimText(formText(form, "city"));
  const std::string state = trimText(formText(form, "state"));
  const std::string pin = digitsOnly(formText(form, "pin"), 6);
  std::string address;
  for (const std::string* part : {&addrLine, &city, &state, &pin}) {
    if (part->empty()) continue;
    if (!address.empty()) address += ", ";
    address += *part;
  }
  if (address.empty()) address = "India";
  std::string gstStatus = formText(form, "gstStatus");
  // An unknown or missing status becomes "registered", so a GSTIN in the form is kept further
  // down.
  if (!isGstStatus(gstStatus)) gstStatus = "registered";

  Json p = Json::object();
  p["app"] = APP_ID;
  p["name"] = name;
  p["owner"] = owner;
  p["type"] = "Wholesaler / Distributor";
  p["sells"] = "products";
  p["mode"] = "both";
  p["dialCode"] = "+91";
  p["phone"] = digitsOnly(formText(form, "phone"));
  p["email"] = trimText(formText(form, "email"));
  p["address"] = address;
  // The address parts are left out when blank, whereas `email` and `upiId` are stored even when
  // empty.
  if (!addrLine.empty()) p["addrLine"] = addrLine;
  if (!city.empty()) p["city"] = city;
  if (!state.empty()) p["state"] = state;
  if (!pin.empty()) p["pin"] = pin;
  p["country"] = "India";
  p["currency"] = "INR";
  p["workshop"] = "retail";
  // Only "solo" gives the individual mode; an unanswered question counts as a team.
  p["staffMode"] = formText(form, "staff") == "solo" ? "individual" : "team";
  p["gstStatus"] = gstStatus;
  if (gstStatusHasGstin(gstStatus)) {
    // The GSTIN is cleaned but not verified here; that is the work of wizardStepError on the tax
    // step.
    const std::string gstin = cleanGstin(formText(form, "gstin"));
    if (!gstin.empty()) p["gstin"] = gstin;
  }
  const std::string logo = formText(form, "logo");
  const std::string signature = formText(form, "signature");
  if (isImageData(logo)) p["logo"] = logo;
  if (isImageData(signature)) p["signatureImage"] = signature;
  p["upiId"] = trimText(formText(form, "upiId"));
  p["upiName"] = name;
  p["qrImage"] = "";
  p["branches"] = Json::array();
  return p;
}

Json wizardForm(const Json& form) {
  Json out = Json::object();
  if (!form.is_object()) return out;
  // Walks the known field names rather than the form, so unknown keys never get into a draft. A
  // value of the wrong type, too long or outside its choices is dropped whole, not shortened.
  for (std::string_view name : WIZARD_FORM_FIELDS) {
    const Json* value = field(form, name);
    if (!value || !value->is_string()) continue;
    const std::string& text = value->get_ref<const std::string&>();
    // The page keeps each field within its limit; anything longer was never typed there.
    if (utf16Length(text) > wizardFieldLimit(name)) continue;
    if (name == "staff" && std::find(STAFF_SIZES.begin(), STAFF_SIZES.end(), text) == STAFF_SIZES.end()) continue;
    if (name == "gstStatus" && !isGstStatus(text)) continue;
    out[std::string(name)] = text;
  }
  return out;
}

std::optional<Json> readWizardDraft(std::string_view stored, int64_t nowMs) {
  if (stored.empty()) return std::nullopt;
  auto parsed = parseJson(stored);
  if (!parsed.ok() || !parsed.value().is_object()) return std::nullopt;
  const Json& d = parsed.value();
  const Json* at = field(d, "at");
  const Json* form = field(d, "form");
  if (!at || !at->is_number() || !form || !form->is_object()) return std::nullopt;
  // Computed as a double because the stored time may be any JSON number. A negative age, as after
  // the clock was set back, and an age of exactly the limit both discard the draft.
  const double age = static_cast<double>(nowMs) - at->get<double>();
  if (age < 0 || age >= static_cast<double>(kDraftMaxAgeMs)) return std::nullopt;
  std::string step = textField(d, "step");
  // An unknown step sends the user back to the first one but keeps what was typed.
  if (!isStep(step)) step = std::string(WIZARD_STEPS[0]);
  return Json{{"step", step}, {"form", wizardForm(*form)}};
}

std::string wizardDraftText(int64_t nowMs, std::string_view step, const Json& form) {
  // Every save stamps the current time, so a draft's age counts from the last save and not from
  // the start of the wizard.
  const std::string s = isStep(step) ? std::string(step) : std::string(WIZARD_STEPS[0]);
  return toJsonText(Json{{"at", nowMs}, {"step", s}, {"form", wizardForm(form)}});
}

Json wizardStart(Store& store, DeviceStorage* storage) {
  const std::string stored = devicePref(store, prefkeys::kOnboardingDraft);
  // A usable draft wins over the signed-in user's details, so nothing typed earlier is overwritten
  // by the prefill below.
  if (auto draft = readWizardDraft(stored, store.clock().nowMs())) {
    (*draft)["resumed"] = true;
    return *draft;
  }
  // An old or unreadable draft is dropped so it cannot come back later.
  if (!stored.empty()) (void)setDevicePref(store, storage, prefkeys::kOnboardingDraft, std::nullopt);
  Json form = Json::object();
  const Value& user = store.getState().value("user");
  if (user.is_object()) {
    const std::string name = trimText(textField(user, "name"));
    // Splits at the first space: "A B C" gives first "A" and last "B C". Without a space the whole
    // name becomes the first name.
    const size_t space = name.find(' ');
    form["first"] = name.substr(0, space);
    form["last"] = space == std::string::npos ? "" : trimText(name.substr(space + 1));
    form["email"] = trimText(textField(user, "email"));
  }
  return Json{{"step", WIZARD_STEPS[0]}, {"form", form}, {"resumed", false}};
}

Result<bool> saveWizardDraft(Store& store, DeviceStorage* storage, std::string_view step, const Json& form) {
  // Step and form are cleaned by wizardDraftText, so the page may send them as they are.
  return setDevicePref(store, storage, prefkeys::kOnboardingDraft, wizardDraftText(store.clock().nowMs(), step, form));
}

Result<bool> clearWizardDraft(Store& store, DeviceStorage* storage) {
  return setDevicePref(store, storage, prefkeys::kOnboardingDraft, std::nullopt);
}

}  // namespace brisko
