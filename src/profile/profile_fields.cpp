#include "profile/profile_fields.hpp"

#include <algorithm>
#include <vector>

#include "core/field_rules.hpp"
#include "core/records.hpp"
#include "profile/business_profile.hpp"
#include "profile/onboarding.hpp"
#include "profile/workshops.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

enum class Rule {
  Text,     // kept as given
  Trimmed,  // kept without white space at either end
  Digits,   // digits only, cut to `max`
  Gstin,    // upper-case without spaces, cut to 15
  Secret,   // without spaces
  Choice,   // one of the words `choices` gives
  Picture,  // "" or an image data address
  Email,    // "" or a mailbox address, without white space at either end
  PinCode,  // "" or six digits, the first not 0
  Kept,     // written only by its own operations
};

using Words = std::vector<std::string>;

Words sellsWords() { return {"products", "services", "both"}; }
Words modeWords() { return {"offline", "online", "both"}; }
Words staffModeWords() { return {"team", "individual"}; }
Words gstStatusWords() { return {"registered", "unregistered", "composition", "unsure"}; }
Words dialCodeWords() {
  Words out;
  for (const auto& c : dialCodes()) out.push_back(c.get<std::string>());
  return out;
}
Words workshopWords() { return {WORKSHOP_IDS.begin(), WORKSHOP_IDS.end()}; }

struct ProfileField {
  const char* key;
  const char* label;
  Rule rule;
  size_t max = 0;
  // Choice: the words; Choice and Kept: the sentence a refusal says.
  Words (*choices)() = nullptr;
  const char* sentence = nullptr;
  bool multiline = false;
};

// A scaled logo (512 px) or QR picture (640 px) as a PNG data address stays
// well under this; the page scales every picture before sending it.
constexpr size_t kPictureChars = 2'000'000;

// The profile's fields: those the empty profile starts with, the wizard's
// and the settings pages'. Text limits are the settings page's.
const ProfileField kProfileFields[] = {
    {"app", "The app", Rule::Text, 40},
    {"name", "Business name", Rule::Text, 120},
    {"owner", "Owner's name", Rule::Text, 80},
    {"type", "Type of business", Rule::Text, 80},
    {"legalName", "Legal name", Rule::Text, 160},
    {"sells", "", Rule::Choice, 0, sellsWords, "Choose products, services or both for what you sell."},
    {"mode", "", Rule::Choice, 0, modeWords, "Choose offline, online or both for where you work."},
    {"staffMode", "", Rule::Choice, 0, staffModeWords, "Choose Individual or Team."},
    {"gstStatus", "", Rule::Choice, 0, gstStatusWords, "Choose one of the four GST statuses."},
    {"gstin", "GSTIN", Rule::Gstin, 15},
    {"dialCode", "", Rule::Choice, 0, dialCodeWords, "Pick a country code from the list."},
    {"phone", "Phone", Rule::Digits, 12},
    {"email", "E-mail", Rule::Email, 120},
    {"website", "Website", Rule::Text, 160},
    {"address", "Address", Rule::Text, 400, nullptr, nullptr, true},
    {"addrLine", "Street address", Rule::Text, 200},
    {"city", "City", Rule::Text, 80},
    {"state", "State", Rule::Text, 80},
    {"pin", "PIN code", Rule::PinCode, 6},
    {"landmark", "Landmark", Rule::Text, 120},
    {"country", "Country", Rule::Text, 60},
    {"currency", "Currency", Rule::Text, 8},
    {"workshop", "", Rule::Choice, 0, workshopWords, "Pick a kind of business from the list."},
    {"logo", "Logo", Rule::Picture, kPictureChars},
    {"signatureImage", "Signature", Rule::Picture, kPictureChars},
    {"qrImage", "QR picture", Rule::Picture, kPictureChars},
    {"upiId", "UPI ID", Rule::Trimmed, 80},
    {"upiName", "UPI name", Rule::Text, 80},
    {"smtpUser", "Mailbox address", Rule::Trimmed, 120},
    {"smtpPass", "Mailbox password", Rule::Secret, 128},
    // The single-bank fields older readers know; the bank accounts rewrite them.
    {"bankName", "Bank name", Rule::Text, 80},
    {"bankAccount", "Account number", Rule::Text, 34},
    {"bankIfsc", "IFSC code", Rule::Text, 14},
    {"bankBranch", "Bank branch", Rule::Text, 80},
    {"bankAccounts", "", Rule::Kept, 0, nullptr, "Bank accounts are added and removed one at a time."},
    {"branches", "", Rule::Kept, 0, nullptr, "Branches are added and removed one at a time."},
    {"counterGodownId", "", Rule::Kept, 0, nullptr, "The counter's godown is chosen with the godowns."},
};

struct RecordText {
  const char* key;
  const char* label;
  size_t max;
};

const RecordText kBankAccountTexts[] = {
    {"bankName", "Bank name", 80},     {"accountNumber", "Account number", 34}, {"ifsc", "IFSC code", 14},
    {"branch", "Branch", 80},          {"accountHolder", "Account holder", 120}, {"upiId", "UPI ID", 80},
};
const RecordText kBranchTexts[] = {
    {"name", "Branch name", 80}, {"addrLine", "Street address", 200}, {"city", "City", 80},
    {"state", "State", 80},      {"landmark", "Landmark", 120},
};
// Texts the wizard's form keeps, by its page's limits; pictures as the profile's.
const RecordText kWizardTexts[] = {
    {"first", "", 60}, {"last", "", 60},     {"bizName", "", 120}, {"staff", "", 10},  {"phone", "", 20},
    {"email", "", 120}, {"addr", "", 200},   {"pin", "", 6},       {"city", "", 80},   {"state", "", 80},
    {"gstStatus", "", 20}, {"gstin", "", 20}, {"upiId", "", 80},   {"logo", "", kPictureChars},
    {"signature", "", kPictureChars},
};

const ProfileField* findProfileField(std::string_view key) {
  for (const ProfileField& f : kProfileFields)
    if (key == f.key) return &f;
  return nullptr;
}

bool isPicture(const std::string& url) {
  if (url.empty()) return true;
  for (const char* kind : {"data:image/png;base64,", "data:image/jpeg;base64,", "data:image/webp;base64,"})
    if (url.rfind(kind, 0) == 0) return true;
  return false;
}

// A text value of a field, or the sentence: texts only, a null reads as "".
Result<std::string> fieldText(const ProfileField& f, const Json& v) {
  if (v.is_null()) return std::string();
  if (!v.is_string()) return Error{std::string(f.label) + " must be text."};
  return v.get<std::string>();
}

// The value a field keeps, or the sentence. `isNew`: a new business's profile.
Result<Json> checkedValue(const ProfileField& f, const Json& v, bool isNew) {
  if (f.rule == Rule::Choice) {
    const Words words = f.choices();
    if (v.is_string() && std::find(words.begin(), words.end(), v.get<std::string>()) != words.end()) return v;
    return Error{f.sentence};
  }
  if (f.rule == Rule::Kept) {
    const bool empty = (v.is_array() && v.empty()) || (v.is_string() && v.get<std::string>().empty());
    if (isNew && empty) return v;
    return Error{f.sentence};
  }
  auto given = fieldText(f, v);
  if (!given.ok()) return Error{given.error()};
  std::string text = std::move(given).value();
  switch (f.rule) {
    case Rule::Digits: text = digitsOnly(text, f.max); break;
    case Rule::Gstin: text = cleanGstin(text); break;
    case Rule::Secret: text = withoutSpaces(text); break;
    case Rule::Trimmed:
    case Rule::Email: text = trimText(text); break;
    case Rule::PinCode: text = digitsOnly(text, f.max); break;
    default: break;
  }
  if (auto why = textRefusal(f.label, text, {f.max, f.multiline})) return Error{*why};
  if (f.rule == Rule::Picture && !isPicture(text))
    return Error{std::string(f.label) + ": choose a PNG, JPEG or WebP picture."};
  if (f.rule == Rule::Email && !isEmailAddress(text)) return keyedError("ob_email_bad");
  if (f.rule == Rule::PinCode && !isPinCode(text)) return keyedError("ob_pin_bad");
  return Json(std::move(text));
}

Result<Json> checkedFields(const Json& given, bool isNew) {
  if (!given.is_object()) return Error{"The business details must be a record of fields."};
  Json out = Json::object();
  for (const auto& [key, value] : given.items()) {
    const ProfileField* f = findProfileField(key);
    if (!f) return Error{"The business has no detail \"" + sliceUtf16(key, 40) + "\"."};
    auto kept = checkedValue(*f, value, isNew);
    if (!kept.ok()) return kept.failure();
    out[key] = std::move(kept).value();
  }
  return out;
}

std::optional<std::string> recordRefusal(const Json& input, const RecordText* texts, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Json* v = field(input, texts[i].key);
    if (!v || v->is_null()) continue;
    if (auto why = textValueRefusal(texts[i].label, *v, {texts[i].max})) return why;
  }
  return std::nullopt;
}

}  // namespace

Result<Json> checkedProfilePatch(const Json& patch) { return checkedFields(patch, false); }

Result<Json> checkedNewProfile(const Json& profile) { return checkedFields(profile, true); }

std::optional<std::string> bankAccountRefusal(const Json& input) {
  return recordRefusal(input, kBankAccountTexts, std::size(kBankAccountTexts));
}

std::optional<std::string> branchRefusal(const Json& input) {
  return recordRefusal(input, kBranchTexts, std::size(kBranchTexts));
}

size_t wizardFieldLimit(std::string_view name) {
  for (const RecordText& t : kWizardTexts)
    if (name == t.key) return t.max;
  return 0;
}

}  // namespace brisko
