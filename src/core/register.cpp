// The core's operations: reading the state, ids and dates, the save, the
// export, the exported defaults and the generic list operations.
#include "bridge/registry.hpp"
#include "core/dates.hpp"
#include "core/lists.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

// A field as the page may see it: the profile's owner-only secrets (the
// recovery answer, the mailbox password) never cross the bridge; screens
// that need to know whether one is set ask their own operation.
Json fieldForPage(const State& state, const std::string& name) {
  Json value = state.get(name).toJson();
  if (name == "business" && value.is_object()) {
    for (const char* secret : profileSecretFields()) value.erase(secret);
  }
  return value;
}

Json stateAsJson(const State& state, const Json& names) {
  Json out = Json::object();
  if (names.is_array()) {
    for (const auto& n : names)
      if (n.is_string() && state.has(n.get<std::string>())) out[n.get<std::string>()] = fieldForPage(state, n.get<std::string>());
    return out;
  }
  for (const auto& f : businessFields())
    if (state.has(f.name)) out[f.name] = fieldForPage(state, f.name);
  for (const auto& [name, initial] : initialSessionFields()) out[name] = state.get(name).toJson();
  return out;
}

struct ListOps {
  const char* add;
  const char* update;  // may be null
  const char* remove;
  const char* list;
  const char* prefix;
  NewRecordAt at;
};

// Lists whose operations are the plain conventions: add with a new id, merge a patch, remove by id.
constexpr ListOps kPlainLists[] = {
    {"addIngredient", "updateIngredient", "deleteIngredient", "ingredients", "ing", NewRecordAt::Front},
    {"addBatch", nullptr, "deleteBatch", "batches", "bat", NewRecordAt::Front},
    {"addFee", nullptr, "deleteFee", "fees", "fee", NewRecordAt::Front},
    {"addTeamMember", "updateTeamMember", "deleteTeamMember", "team", "tm", NewRecordAt::Front},
    {"addAgencyProject", "updateAgencyProject", "deleteAgencyProject", "agencyProjects", "ap", NewRecordAt::Front},
    {"addAppointment", "updateAppointment", "deleteAppointment", "appointments", "apt", NewRecordAt::Front},
};

void registerPlainLists(Registry& r) {
  for (const ListOps& ops : kPlainLists) {
    const std::string list = ops.list, prefix = ops.prefix;
    const NewRecordAt at = ops.at;
    r.add(ops.add, [list, prefix, at](OpContext& c, const Args& a) -> Result<Json> {
      return Json(addRecord(c.store, list, prefix, a.objectOrEmpty(0, "the new record"), at));
    });
    if (ops.update)
      r.add(ops.update, [list](OpContext& c, const Args& a) -> Result<Json> {
        return Json(updateRecord(c.store, list, a.text(0), a.objectOrEmpty(1, "the changes")));
      });
    r.add(ops.remove, [list](OpContext& c, const Args& a) -> Result<Json> {
      return Json(deleteRecord(c.store, list, a.text(0)));
    });
  }
}

void registerProjects(Registry& r) {
  r.add("addProject", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(addProject(c.store, a.objectOrEmpty(0, "the new project")));
  });
  r.add("updateProject", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(updateRecord(c.store, "projects", a.text(0), a.objectOrEmpty(1, "the changes")));
  });
  r.add("deleteProject", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(deleteRecord(c.store, "projects", a.text(0)));
  });
  r.add("addTask", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(addTask(c.store, a.text(0), a.text(1), a.at(2), a.objectOrEmpty(3, "the task's other fields")));
  });
  r.add("updateTask", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(updateTask(c.store, a.text(0), a.text(1), a.objectOrEmpty(2, "the changes")));
  });
  r.add("toggleTask", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(toggleTask(c.store, a.text(0), a.text(1)));
  });
  r.add("deleteTask", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(deleteTask(c.store, a.text(0), a.text(1)));
  });
  r.add("addTaskComment", [](OpContext& c, const Args& a) -> Result<Json> {
    return addTaskComment(c.store, a.text(0), a.text(1), a.text(2), a.at(3), a.at(4));
  });
}

void registerChat(Registry& r) {
  r.add("addChatConversation", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(addChatConversation(c.store, a.objectOrEmpty(0, "the conversation")));
  });
  r.add("addChatMessage", [](OpContext& c, const Args& a) -> Result<Json> {
    return addChatMessage(c.store, a.object(0, "the message"));
  });
  r.add("receiveChatMessages", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(receiveChatMessages(c.store, a.array(0, "the messages")));
  });
  r.add("updateMessageDeliveryStatus", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(updateMessageDeliveryStatus(c.store, a.text(0), a.text(1), a.at(2)));
  });
  r.add("clearChatMessages", [](OpContext& c, const Args& a) -> Result<Json> {
    clearChatMessages(c.store, a.at(0));
    return Json(nullptr);
  });
}

void registerStateAndDates(Registry& r) {
  // The page reads state through here; it changes state only through named operations.
  r.add("getState", [](OpContext& c, const Args& a) -> Result<Json> {
    return stateAsJson(c.store.getState(), a.at(0));
  });
  r.add("businessSnapshot", [](OpContext& c, const Args&) -> Result<Json> {
    return businessSnapshotJson(c.store.getState());
  });
  r.add("emptyState", [](OpContext&, const Args&) -> Result<Json> {
    Json out = Json::object();
    for (const auto& [name, f] : emptyBusinessFields()) out[name] = f.toJson();
    return out;
  });
  r.add("exportPlain", [](OpContext& c, const Args&) -> Result<Json> { return Json(exportPlain(c.store)); });
  r.add("scheduleSave", [](OpContext& c, const Args&) -> Result<Json> {
    c.store.scheduleSave();
    return Json(nullptr);
  });
  r.add("flushSave", [](OpContext& c, const Args&) -> Result<Json> { return Json(c.store.flushSave()); });
  r.add("uid", [](OpContext& c, const Args& a) -> Result<Json> { return Json(c.store.newId(a.text(0))); });
  r.add("todayISO", [](OpContext& c, const Args&) -> Result<Json> { return Json(c.store.today()); });
  r.add("monthISO", [](OpContext& c, const Args&) -> Result<Json> { return Json(monthISO(c.store.clock())); });
  r.add("fmtDate", [](OpContext&, const Args& a) -> Result<Json> { return Json(fmtDate(a.text(0))); });
  r.add("defaults", [](OpContext&, const Args&) -> Result<Json> {
    return Json{{"DEFAULT_ATTENDANCE_RULE", defaultAttendanceRule()},
                {"MODULES", modulesList()},
                {"DEFAULT_PURITIES", defaultPurities()},
                {"JEWELLERY_METALS", jewelleryMetals()},
                {"DEFAULT_JEWELLERY_CONFIG", defaultJewelleryConfig()},
                {"STAFF_COLOURS", staffColours()}};
  });
  r.add("setRecipe", [](OpContext& c, const Args& a) -> Result<Json> {
    setRecipe(c.store, a.text(0), a.array(1, "the recipe lines"));
    return Json(nullptr);
  });
}

}  // namespace

void registerCoreOperations(Registry& r) {
  registerStateAndDates(r);
  registerPlainLists(r);
  registerProjects(r);
  registerChat(r);
}

}  // namespace brisko
