// The core's operations: reading the state, ids and dates, the save, the
// export, the exported defaults and the generic list operations.
#include <algorithm>

#include "bridge/registry.hpp"
#include "core/contract.hpp"
#include "core/dates.hpp"
#include "core/lists.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

using namespace contract;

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

// The fields asked for that the page may read (pageStateFields); business
// data is read through the operations of its area, which check the rights.
Json stateAsJson(const State& state, const Json& names) {
  Json out = Json::object();
  const auto& allowed = pageStateFields();
  for (const auto& n : names) {
    if (!n.is_string()) continue;
    const std::string& name = n.get_ref<const std::string&>();
    if (std::find(allowed.begin(), allowed.end(), name) != allowed.end() && state.has(name))
      out[name] = fieldForPage(state, name);
  }
  return out;
}

struct ListOps {
  const char* add;
  const char* update;  // may be null
  const char* remove;
  const char* list;
  const char* prefix;
  NewRecordAt at;
  const char* right;  // the permission key of the screen that keeps the list
};

// Lists whose operations are the plain conventions: add with a new id, merge a patch, remove by id.
constexpr ListOps kPlainLists[] = {
    {"addIngredient", "updateIngredient", "deleteIngredient", "ingredients", "ing", NewRecordAt::Front, "sales"},
    {"addBatch", nullptr, "deleteBatch", "batches", "bat", NewRecordAt::Front, "home"},
    {"addFee", nullptr, "deleteFee", "fees", "fee", NewRecordAt::Front, "home"},
    {"addTeamMember", "updateTeamMember", "deleteTeamMember", "team", "tm", NewRecordAt::Front, "sales"},
    {"addAgencyProject", "updateAgencyProject", "deleteAgencyProject", "agencyProjects", "ap", NewRecordAt::Front,
     "sales"},
    {"addAppointment", "updateAppointment", "deleteAppointment", "appointments", "apt", NewRecordAt::Front,
     "bookings"},
};

void registerPlainLists(Registry& r) {
  for (const ListOps& ops : kPlainLists) {
    const std::string list = ops.list, prefix = ops.prefix;
    const NewRecordAt at = ops.at;
    r.op(ops.add, {"record"}, changes(staffWith(ops.right)),
         [list, prefix, at](OpContext& c, std::optional<In<RecordFields>> record) {
           return addRecord(c.store, list, prefix, record ? record->value : Json::object(), at);
         });
    if (ops.update)
      r.op(ops.update, {"id", "patch"}, changes(staffWith(ops.right)),
           [list](OpContext& c, const std::string& id, std::optional<In<RecordFields>> patch) {
             return updateRecord(c.store, list, id, patch ? patch->value : Json::object());
           });
    r.op(ops.remove, {"id"}, changes(staffWith(ops.right)),
         [list](OpContext& c, const std::string& id) { return deleteRecord(c.store, list, id); });
  }
}

// The team workspace: projects with their tasks, and the chat beside them.
void registerProjects(Registry& r) {
  const Policy change = changes(staffWith("projects"));
  r.op("addProject", {"project"}, change, [](OpContext& c, std::optional<In<RecordFields>> project) {
    return addProject(c.store, project ? project->value : Json::object());
  });
  r.op("updateProject", {"id", "patch"}, change,
       [](OpContext& c, const std::string& id, std::optional<In<RecordFields>> patch) {
         return updateRecord(c.store, "projects", id, patch ? patch->value : Json::object());
       });
  r.op("deleteProject", {"id"}, change,
       [](OpContext& c, const std::string& id) { return deleteRecord(c.store, "projects", id); });
  r.op("addTask", {"projectId", "title", "assignee", "extra"}, change,
       [](OpContext& c, const std::string& projectId, const std::string& title, const Json& assignee,
          std::optional<In<RecordFields>> extra) {
         return addTask(c.store, projectId, title, assignee, extra ? extra->value : Json::object());
       });
  r.op("updateTask", {"projectId", "taskId", "patch"}, change,
       [](OpContext& c, const std::string& projectId, const std::string& taskId, std::optional<In<RecordFields>> patch) {
         return updateTask(c.store, projectId, taskId, patch ? patch->value : Json::object());
       });
  r.op("toggleTask", {"projectId", "taskId"}, change,
       [](OpContext& c, const std::string& projectId, const std::string& taskId) {
         return toggleTask(c.store, projectId, taskId);
       });
  r.op("deleteTask", {"projectId", "taskId"}, change,
       [](OpContext& c, const std::string& projectId, const std::string& taskId) {
         return deleteTask(c.store, projectId, taskId);
       });
  r.op("addTaskComment", {"projectId", "taskId", "text", "authorId", "authorName"}, change,
       [](OpContext& c, const std::string& projectId, const std::string& taskId, const std::string& text,
          const Json& authorId, const Json& authorName) -> std::optional<Out<RecordFields>> {
         Json comment = addTaskComment(c.store, projectId, taskId, text, authorId, authorName);
         if (comment.is_null()) return std::nullopt;
         return Out<RecordFields>(std::move(comment));
       });
}

void registerChat(Registry& r) {
  const Policy change = changes(staffWith("projects"));
  r.op("addChatConversation", {"conversation"}, change, [](OpContext& c, std::optional<In<RecordFields>> conversation) {
    return addChatConversation(c.store, conversation ? conversation->value : Json::object());
  });
  r.op("addChatMessage", {"message"}, change, [](OpContext& c, In<RecordFields> message) {
    return Out<RecordFields>(addChatMessage(c.store, message.value));
  });
  r.op("receiveChatMessages", {"messages"}, change, [](OpContext& c, In<RecordList> messages) {
    return receiveChatMessages(c.store, messages.value);
  });
  r.op("updateMessageDeliveryStatus", {"id", "status", "who"}, change,
       [](OpContext& c, const std::string& id, const std::string& status, const Json& who) {
         return updateMessageDeliveryStatus(c.store, id, status, who);
       });
  r.op("clearChatMessages", {"conversationId"}, change, [](OpContext& c, const Json& conversationId) {
    clearChatMessages(c.store, conversationId);
    return nullptr;
  });
}

void registerStateAndDates(Registry& r) {
  // The page reads the shell's fields through here; business data only
  // through the operations of its area, and changes it only through them.
  r.op("getState", {"fields"}, device(), [](OpContext& c, In<StateFieldList> fields) {
    return Out<StateFields>(stateAsJson(c.store.getState(), fields.value));
  });
  r.op("businessSnapshot", {}, reads(ownerOnly(), {}),
       [](OpContext& c) { return Out<RecordFields>(businessSnapshotJson(c.store.getState())); });
  r.op("emptyState", {}, pure(), [] {
    Json out = Json::object();
    for (const auto& [name, f] : emptyBusinessFields()) out[name] = f.toJson();
    return Out<RecordFields>(std::move(out));
  });
  r.op("exportPlain", {}, reads(ownerOnly(), {}), [](OpContext& c) { return exportPlain(c.store); });
  r.op("scheduleSave", {}, reads(anyone(), {}), [](OpContext& c) {
    c.store.scheduleSave();
    return nullptr;
  });
  // Run whenever the window is hidden or closed, so it answers false, not a
  // refusal, when nothing is open. The save runs on the save thread and the
  // answer comes when it landed; other calls go on meanwhile.
  r.op("flushSave", {}, device(), [](OpContext& c, Later<bool> reply) { c.store.saveNow(reply); });
  r.op("uid", {"prefix"}, device(), [](OpContext& c, const std::string& prefix) { return c.store.newId(prefix); });
  r.op("todayISO", {}, device(), [](OpContext& c) { return c.store.today(); });
  r.op("nowHHMM", {}, device(), [](OpContext& c) { return nowHHMM(c.store.clock()); });
  r.op("monthISO", {}, device(), [](OpContext& c) { return monthISO(c.store.clock()); });
  r.op("fmtDate", {"date"}, pure(), [](const std::string& date) { return fmtDate(date); });
  // The constants every area exports (Registry::exportDefault), and MODULES.
  r.op("defaults", {}, pure(), [] {
    Json out = operations().exportedDefaults();
    out["MODULES"] = modulesList();
    return Out<ExportedDefaults>(std::move(out));
  });
  r.op("setRecipe", {"itemId", "lines"}, changes(staffWith("sales")),
       [](OpContext& c, const std::string& itemId, In<RecordList> lines) {
         setRecipe(c.store, itemId, lines.value);
         return nullptr;
       });
}

}  // namespace

void registerCoreOperations(Registry& r) {
  using namespace contract;
  registerStateAndDates(r);
  registerPlainLists(r);
  registerProjects(r);
  registerChat(r);
}

}  // namespace brisko
