/*
 * Turns the free-text type of a business into a workshop id, and answers from it which layout a
 * profile gets, whether it counts as a jewellery business and which bundled template belongs to an
 * id. The keyword match is the centre: the layout and jewellery answers look at the profile's
 * stored workshop first and fall back on the type. When no keyword fits, the match reads the type
 * names listed in the templates themselves. Answers are worked out anew on each call, so changing
 * a keyword or a type name can move existing profiles to another layout. The only state is the
 * template table, built once and then only read.
 */
#include "profile/workshops.hpp"

#include <algorithm>
#include <initializer_list>

namespace brisko {

namespace {

// Changes A to Z only, whatever the locale. Bytes of other UTF-8 letters pass through untouched,
// so a type written in Hindi stays intact.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Matches parts of words, so "coach" finds both "coaches" and "coaching". The text must already be
// lower-case and the words written so, as the comparison is exact.
bool containsAny(const std::string& lower, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

Json labels(const char* items, const char* addItem, const char* stock) {
  return Json{{"items", items}, {"addItem", addItem}, {"stock", stock}};
}

// Each key must equal the template's own id. workshopForType compares a type with the `forTypes`
// names, so those decide matches as well as being shown. Some lists exist in one template only,
// such as `recipeUnits` for the restaurant or `software` for the agency, so readers must allow for
// their absence.
Json buildTemplates() {
  Json all = Json::object();
  all["retail"] = {
      {"id", "retail"},
      {"name", "General Store"},
      {"tagline", "Billing, stock and khata for a shop counter."},
      {"labels", labels("Products", "Add product", "Stock")},
      {"modules", {"sales", "expenses", "stock", "udhar"}},
      {"forTypes", {"Retailer / Shop / Mart", "Wholesaler / Distributor", "Manufacturer / Producer / Workshop",
                    "Custom / General Business", "Kirana", "General Store", "Retail Store"}},
      {"features", {"Quick bills with GST", "Stock that follows every sale", "Udhar (credit) for regular buyers",
                    "Daily expenses"}}};
  all["restaurant"] = {
      {"id", "restaurant"},
      {"name", "Restaurant & Cafe"},
      {"tagline", "Menu, recipes and ingredients for a kitchen that sells."},
      {"labels", labels("Menu items", "Add menu item", "Ingredients")},
      {"modules", {"sales", "expenses", "recipes", "inventory", "analytics"}},
      {"forTypes", {"Restaurant / Cafe / Bakery", "Restaurant", "Cafe", "Bakery", "Dhaba", "Cloud Kitchen"}},
      {"features", {"Menu billing", "Recipes that use up ingredients", "Ingredient stock", "Menu analysis"}},
      {"recipeUnits", {"g", "kg", "ml", "l", "pcs", "tbsp", "tsp", "cup"}}};
  all["school"] = {
      {"id", "school"},
      {"name", "School"},
      {"tagline", "Classes, timetable, students and fees in one place."},
      {"labels", labels("Classes", "Add class", "Seats")},
      {"modules", {"dashboard", "classes", "sections", "students", "teachers", "subjects", "timetable", "fees",
                   "analytics"}},
      {"forTypes", {"School / Coaching / Academy", "School", "Academy"}},
      {"features", {"Classes and sections", "Timetable", "Student records", "Fee collection"}}};
  all["coaching"] = {
      {"id", "coaching"},
      {"name", "Coaching"},
      {"tagline", "Batches, students, fees and tests for a coaching centre."},
      {"labels", labels("Courses", "Add course", "Seats")},
      {"modules", {"students", "batches", "fees", "tests", "analytics"}},
      {"forTypes", {"Coaching", "Coaching Centre", "Tuition Centre", "Institute"}},
      {"features", {"Batches", "Student fees", "Test results", "Attendance"}}};
  all["agency"] = {
      {"id", "agency"},
      {"name", "Video Editing Agency"},
      {"tagline", "Projects, team and capacity for a service studio."},
      {"labels", labels("Projects", "New project", "Capacity")},
      {"modules", {"team", "projects", "analytics"}},
      {"forTypes", {"Services & Agency", "Agency", "Video Editing", "Design Studio", "Freelancer"}},
      {"features", {"Project board", "Team capacity", "Client billing"}},
      {"editorTypes", {"Video editor", "Colourist", "Motion designer", "Sound editor", "Thumbnail designer"}},
      {"software", {"Premiere Pro", "Final Cut Pro", "DaVinci Resolve", "After Effects", "CapCut"}},
      {"skillLevels", {"Beginner", "Intermediate", "Expert"}}};
  all["jewellery"] = {
      {"id", "jewellery"},
      {"name", "Jewellery Shop"},
      {"tagline", "Metal rates, purity, making charges and hallmarking."},
      {"labels", labels("Items", "Add item", "Stock")},
      {"modules", {"sales", "expenses", "staff", "attendance", "salary", "news", "calculator", "analytics", "reports",
                   "invoices", "crm"}},
      {"forTypes", {"Jewellery / Gold & Silver Shop", "Jewellery", "Jeweller", "Gold Shop", "Silver Shop"}},
      {"features", {"Daily metal rates", "Purity and weight billing", "Making and wastage charges",
                    "Old gold exchange"}}};
  all["clinic"] = {
      {"id", "clinic"},
      {"name", "Clinic & Hospital"},
      {"tagline", "OPD queue, patients, prescriptions and beds."},
      {"labels", labels("Patients", "Register patient", "Beds")},
      {"modules", {"opd-queue", "prescriptions", "patients-ehr", "billing", "ipd-beds", "appointments", "staff",
                   "expenses", "invoices", "audit"}},
      {"forTypes", {"Clinic & Hospital", "Clinic", "Hospital", "Nursing Home"}},
      {"features", {"OPD token queue", "Patient records", "Prescriptions", "Bed management"}}};
  all["salon"] = {
      {"id", "salon"},
      {"name", "Salon, Spa & Wellness"},
      {"tagline", "Appointments, services and regular clients."},
      {"labels", labels("Services", "Add service", "Inventory")},
      {"modules", {"appointments", "sales", "invoices", "crm", "staff", "expenses", "inventory", "audit"}},
      {"forTypes", {"Salon, Spa & Wellness", "Salon", "Spa", "Beauty Parlour"}},
      {"features", {"Appointment book", "Service billing", "Client history", "Product stock"}}};
  return all;
}

const Json& templates() {
  // A local static is built on the first call, even when several threads arrive together, and the
  // reference stays valid while the program runs.
  static const Json all = buildTemplates();
  return all;
}

// The workshops with a layout of their own; for others, such as retail or restaurant, layoutOf
// ends at "default".
bool isLayoutWorkshop(std::string_view w) {
  return w == "coaching" || w == "school" || w == "jewellery" || w == "clinic" || w == "salon";
}

template <class J>
bool nonEmptyList(const J* v) {
  return v && v->is_array() && !v->empty();
}

// The page asks about a profile it is editing (a Json), the screens about
// the stored one (a Value): one reading for both.
template <class Profile>
std::string layoutOf(const Profile& profile) {
  // A stored workshop outside the layout list does not settle the answer, the type is still asked:
  // workshop "retail" with type "Dental clinic" gives "clinic". A profile that is no object reads
  // as two empty texts and ends at "default".
  const std::string workshop = profile.is_object() ? textField(profile, "workshop") : "";
  if (isLayoutWorkshop(workshop)) return workshop;
  const std::string fromType = workshopForType(profile.is_object() ? textField(profile, "type") : "");
  if (isLayoutWorkshop(fromType)) return fromType;
  return "default";
}

// Any one sign is enough, and a different stored workshop does not rule it out. With workshop
// "salon" and type "Gold Shop" this is true although layoutOf answers "salon".
template <class Profile>
bool isJewellery(const Profile& profile) {
  if (!profile.is_object()) return false;
  if (textField(profile, "workshop") == "jewellery") return true;
  const std::string type = textField(profile, "type");
  if (containsAny(lowerAscii(type), {"jewel", "gold", "silver", "gem", "ornament", "bullion", "kundan", "polki"}))
    return true;
  if (workshopForType(type) == "jewellery") return true;
  // Filled-in metal rates or purities mark the business whatever its type says; a `jewellery`
  // record whose lists are both empty does not.
  const auto* config = field(profile, "jewellery");
  return config && config->is_object() && (nonEmptyList(field(*config, "rates")) || nonEmptyList(field(*config, "purities")));
}

}  // namespace

bool isWorkshopId(std::string_view id) {
  return std::find(WORKSHOP_IDS.begin(), WORKSHOP_IDS.end(), id) != WORKSHOP_IDS.end();
}

// An unknown id gets the retail template. The found entry is dereferenced directly, so an id added
// to WORKSHOP_IDS needs its entry in buildTemplates too.
const Json& bundledTemplate(std::string_view id) {
  const Json& all = templates();
  auto it = all.find(std::string(isWorkshopId(id) ? id : "retail"));
  return *it;
}

// The first group with a match wins, so the order of the checks is part of the rule: "Health food"
// is a restaurant because "food" is tried before "health".
std::string workshopForType(std::string_view type) {
  const std::string t = lowerAscii(type);
  if (containsAny(t, {"restaurant", "food", "cafe", "dhaba", "bakery", "hotel", "canteen"})) return "restaurant";
  if (containsAny(t, {"clinic", "hospital", "doctor", "health", "medical", "dental", "pathology", "nursing", "ayurved",
                      "pharma", "physio", "dispensary"}))
    return "clinic";
  if (containsAny(t, {"salon", "parlour", "parlor", "spa", "hair", "beauty", "barber", "stylist", "nail", "massage"}))
    return "salon";
  if (containsAny(t, {"jewel", "gold", "silver", "gem", "ornament", "kundan", "polki"})) return "jewellery";
  if (containsAny(t, {"coach", "tuition", "institute"})) return "coaching";
  if (containsAny(t, {"school", "education", "classes"})) return "school";
  // "service" is a broad word and comes last among the keywords: "Beauty services" has already
  // become a salon by then.
  if (containsAny(t, {"agency", "video", "edit", "design", "studio", "freelanc", "service"})) return "agency";
  // Here the whole name must match, apart from case: "Academy" gives "school", while "Dance
  // Academy" equals no listed name and falls to "retail", as does an empty type.
  for (const auto& id : WORKSHOP_IDS) {
    for (const Json& name : bundledTemplate(id)["forTypes"])
      if (lowerAscii(name.get<std::string>()) == t) return std::string(id);
  }
  return "retail";
}

std::string layoutFor(const Json& profile) { return layoutOf(profile); }
std::string layoutFor(const Value& profile) { return layoutOf(profile); }

bool isJewelleryBiz(const Json& profile) { return isJewellery(profile); }
bool isJewelleryBiz(const Value& profile) { return isJewellery(profile); }

}  // namespace brisko
