/*
 * Turns each change to the application's lists into a read of the current state, an edit of a
 * copy, and one write back to the store. Plain records are added, patched or deleted by list name.
 * Tasks and their comments live inside a project record, so their changes pass through
 * editProjectTasks, which writes the whole project again. Chat changes go through setState while
 * the others use commit, and a new message updates its conversation in the same write. Failure is
 * reported by the return value (false, an empty id, null or 0), and in those cases nothing is
 * written.
 */
#include "core/lists.hpp"

#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

constexpr size_t kChatPreviewUnits = 60;

// Replaces project `projectId` after editing its task list; false when either is missing.
bool editProjectTasks(Store& store, std::string_view projectId,
                      const std::function<bool(Json& tasks)>& edit) {
  // Stays false when no project matches, because the callback then never runs. An edit that
  // returns false has touched only the copy made by toJson, so dropping the result undoes it.
  bool edited = false;
  auto projects = replaceById(store.getState().list("projects"), projectId, [&](const Value& project) {
    Json next = toJson(project);
    // Callbacks can rely on getting an array, even for a project whose tasks are missing or of
    // another type.
    if (!next.contains("tasks") || !next["tasks"].is_array()) next["tasks"] = Json::array();
    edited = edit(next["tasks"]);
    return next;
  });
  if (!projects || !edited) return false;
  store.commit({{"projects", Field::of(*projects)}});
  return true;
}

// The pointer leads into the array itself, so edits through it change the task in place. It holds
// only until the array gains or loses elements.
Json* findTask(Json& tasks, std::string_view taskId) {
  for (auto& t : tasks)
    if (textField(t, "id") == taskId) return &t;
  return nullptr;
}

// Applies a done/status change so that the two fields always agree.
void applyTaskPatch(Json& task, const Json& patch, const std::string& today) {
  // Read before the merge, which may overwrite it; the reopening case below needs the old status.
  const std::string before = textField(task, "status");
  task = mergePatch(task, patch);
  bool done;
  // When a patch carries both fields, status decides and the patch's done value is overwritten.
  if (field(patch, "status")) {
    done = textField(patch, "status") == "done";
    task["done"] = done;
  } else if (field(patch, "done")) {
    done = truthy(field(patch, "done"));
    task["done"] = done;
    if (done) task["status"] = "done";
    else if (before == "done") task["status"] = "todo";
  } else {
    // A patch with neither field, such as a new title, must leave the completion date alone.
    return;
  }
  if (done) task["completedAt"] = today;
  else task.erase("completedAt");
}

// A message without createdAt sets the time to null instead of keeping the previous one. The field
// test comes first because reading a const Json by key cannot create a missing member.
void touchConversation(Json& conv, const Json& message) {
  conv["lastMessageAt"] = field(message, "createdAt") ? message["createdAt"] : Json(nullptr);
  conv["lastMessagePreview"] = sliceUtf16(textField(message, "text"), kChatPreviewUnits);
}

// Updates the last-message fields of each conversation that received messages.
List touchConversations(const List& conversations, const std::vector<const Json*>& messages) {
  Records out = *conversations;
  bool changed = false;
  for (auto& conv : out) {
    const Json* last = nullptr;
    // The last match in the given order wins, with no comparison of createdAt, so callers pass
    // messages oldest first to get the newest preview.
    for (const Json* m : messages)
      if (textField(*m, "conversationId") == textField(*conv, "id")) last = m;
    if (!last) continue;
    Json next = toJson(*conv);
    touchConversation(next, *last);
    conv = makeRecord(std::move(next));
    changed = true;
  }
  // With no match the original list is handed back, not an equal copy; conversations without new
  // messages keep their existing record either way.
  return changed ? makeList(std::move(out)) : conversations;
}

}  // namespace

std::string addRecord(Store& store, std::string_view list, std::string_view prefix, const Json& fields,
                      NewRecordAt at) {
  const std::string id = store.newId(prefix);
  RecordPtr record = makeRecord(withNewId(id, fields));
  const List& current = store.getState().list(list);
  List next = at == NewRecordAt::Front ? prepend(current, std::move(record)) : append(current, std::move(record));
  store.commit({{std::string(list), Field::of(std::move(next))}});
  return id;
}

bool updateRecord(Store& store, std::string_view list, std::string_view id, const Json& patch) {
  // The patch is merged into the stored record, so members it doesn't mention keep their values.
  auto next = replaceById(store.getState().list(list), id, [&](const Value& r) { return mergePatch(toJson(r), patch); });
  if (!next) return false;
  store.commit({{std::string(list), Field::of(*next)}});
  return true;
}

bool deleteRecord(Store& store, std::string_view list, std::string_view id) {
  auto next = removeById(store.getState().list(list), id);
  if (!next) return false;
  store.commit({{std::string(list), Field::of(*next)}});
  return true;
}

void setRecipe(Store& store, const std::string& itemId, const Json& lines) {
  Json recipes = toJson(store.getState().value("recipes"));
  if (!recipes.is_object()) recipes = Json::object();
  // Anything but an array is stored as an empty array, so the item keeps an entry in recipes.
  recipes[itemId] = lines.is_array() ? lines : Json::array();
  store.commit({{"recipes", Field::of(std::move(recipes))}});
}

std::string addProject(Store& store, const Json& project) {
  Json fields = {{"tasks", Json::array()}, {"status", "active"}, {"createdDate", store.today()}};
  // The caller's fields are merged over the defaults, so a given status replaces "active".
  return addRecord(store, "projects", "prj", mergePatch(fields, project));
}

std::string addTask(Store& store, std::string_view projectId, const std::string& title, const Json& assignee,
                    const Json& extra) {
  const bool done = truthy(field(extra, "done"));
  Json task = {{"id", store.newId("task")},
               {"title", title},
               {"assignee", assignee},
               {"done", done},
               {"status", done ? "done" : "todo"},
               {"priority", "medium"},
               {"comments", Json::array()},
               {"createdAt", store.today()}};
  // Extra fields may replace defaults such as priority, but not the generated id, the empty
  // comment list or the creation date.
  if (extra.is_object())
    for (const auto& [key, value] : extra.items())
      if (key != "id" && key != "comments" && key != "createdAt") task[key] = value;
  // The loop may have copied a done value that is merely truthy, such as 1; this puts the plain
  // boolean back.
  task["done"] = done;
  const std::string id = task["id"];
  const bool added = editProjectTasks(store, projectId, [&](Json& tasks) {
    tasks.push_back(task);
    return true;
  });
  return added ? id : "";
}

bool updateTask(Store& store, std::string_view projectId, std::string_view taskId, const Json& patch) {
  const std::string today = store.today();
  return editProjectTasks(store, projectId, [&](Json& tasks) {
    Json* task = findTask(tasks, taskId);
    if (!task) return false;
    applyTaskPatch(*task, patch, today);
    return true;
  });
}

bool toggleTask(Store& store, std::string_view projectId, std::string_view taskId) {
  const std::string today = store.today();
  return editProjectTasks(store, projectId, [&](Json& tasks) {
    Json* task = findTask(tasks, taskId);
    if (!task) return false;
    const bool done = !truthy(field(*task, "done"));
    (*task)["done"] = done;
    (*task)["status"] = done ? "done" : "todo";
    if (done) (*task)["completedAt"] = today;
    else task->erase("completedAt");
    return true;
  });
}

bool deleteTask(Store& store, std::string_view projectId, std::string_view taskId) {
  return editProjectTasks(store, projectId, [&](Json& tasks) {
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
      if (textField(*it, "id") == taskId) {
        // Erasing invalidates the iterator, so the loop must end here; only the first match is
        // removed.
        tasks.erase(it);
        return true;
      }
    return false;
  });
}

Json addTaskComment(Store& store, std::string_view projectId, std::string_view taskId, std::string_view text,
                    const Json& authorId, const Json& authorName) {
  const std::string body = trimText(text);
  // Text that is blank after trimming stops here, before an id is drawn or the session is read.
  if (body.empty()) return nullptr;
  // Without a named author the comment is the session's: the staff member, else the owner.
  const Value& session = store.getState().value("session");
  Json id = authorId, name = authorName;
  // The session is consulted only when no author id is given. A name passed without an id is kept
  // and paired with the session's id; an id passed without a name leaves the name as given.
  if (!truthy(&id)) {
    if (textField(session, "kind") == "staff") {
      id = toJson(session["staffId"]);
      if (!truthy(&name)) name = session.value("name", std::string());
    } else {
      id = "owner";
      if (!truthy(&name)) {
        const std::string owner = textField(store.getState().value("business"), "owner");
        name = owner.empty() ? "Owner" : owner;
      }
    }
  }
  Json comment = {{"id", store.newId("tc")},
                  {"text", body},
                  {"authorId", id},
                  {"authorName", name},
                  {"createdAt", store.now()}};
  const bool added = editProjectTasks(store, projectId, [&](Json& tasks) {
    Json* task = findTask(tasks, taskId);
    if (!task) return false;
    if (!task->contains("comments") || !(*task)["comments"].is_array()) (*task)["comments"] = Json::array();
    (*task)["comments"].push_back(comment);
    return true;
  });
  return added ? comment : Json(nullptr);
}

std::string addChatConversation(Store& store, const Json& fields) {
  const std::string given = textField(fields, "id");
  const List& current = store.getState().list("chatConversations");
  // Asking again for an existing id returns it without writing, so callers may repeat the call;
  // the stored conversation is not changed by the new fields.
  if (!given.empty() && findById(current, given)) return given;
  const std::string id = given.empty() ? store.newId("conv") : given;
  Json conv = withNewId(id, fields);
  conv["createdDate"] = store.today();
  store.setState({{"chatConversations", Field::of(prepend(current, makeRecord(std::move(conv))))}});
  return id;
}

Json addChatMessage(Store& store, const Json& fields) {
  const std::string given = textField(fields, "id");
  Json message = withNewId(given.empty() ? store.newId("msg") : given, fields);
  if (!truthy(field(message, "status"))) message["status"] = "sending";
  // These three are set after the caller's fields are taken over, so a message always starts with
  // the store's time and empty delivery and read lists.
  message["createdAt"] = store.now();
  message["deliveredTo"] = Json::array();
  message["readBy"] = Json::array();
  const State& s = store.getState();
  // Both lists go into one setState call, so the message and its conversation's preview change
  // together.
  store.setState({{"chatMessages", Field::of(append(s.list("chatMessages"), makeRecord(message)))},
                  {"chatConversations", Field::of(touchConversations(s.list("chatConversations"), {&message}))}});
  return message;
}

size_t receiveChatMessages(Store& store, const Json& messages) {
  if (!messages.is_array()) return 0;
  const State& s = store.getState();
  Records next = *s.list("chatMessages");
  std::vector<const Json*> added;
  for (const auto& m : messages) {
    const std::string id = textField(m, "id");
    if (id.empty()) continue;
    bool present = false;
    // The check runs against the growing copy, so repeats inside the batch are dropped too. With
    // "a" stored, a batch of a, b, b adds one message and returns 1. The first copy wins.
    for (const auto& r : next) present = present || textField(*r, "id") == id;
    if (present) continue;
    next.push_back(makeRecord(m));
    // These pointers refer to elements of the caller's array, which must stay unchanged until
    // touchConversations has used them below.
    added.push_back(&m);
  }
  if (added.empty()) return 0;
  store.setState({{"chatMessages", Field::of(makeList(std::move(next)))},
                  {"chatConversations", Field::of(touchConversations(s.list("chatConversations"), added))}});
  return added.size();
}

bool updateMessageDeliveryStatus(Store& store, std::string_view id, const std::string& status,
                                 const Json& deliveredToId) {
  auto next = replaceById(store.getState().list("chatMessages"), id, [&](const Value& m) {
    Json out = toJson(m);
    out["status"] = status;
    if (!out.contains("deliveredTo") || !out["deliveredTo"].is_array()) out["deliveredTo"] = Json::array();
    // deliveredTo acts as a set: reporting the same recipient twice leaves one entry. Without a
    // recipient only the status changes, apart from a missing list being created.
    if (truthy(&deliveredToId)) {
      bool present = false;
      for (const auto& d : out["deliveredTo"]) present = present || d == deliveredToId;
      if (!present) out["deliveredTo"].push_back(deliveredToId);
    }
    return out;
  });
  if (!next) return false;
  store.setState({{"chatMessages", Field::of(*next)}});
  return true;
}

void clearChatMessages(Store& store, const Json& conversationId) {
  // An empty or null id means every conversation, so the whole message list is replaced by an
  // empty one.
  if (!truthy(&conversationId)) {
    store.setState({{"chatMessages", Field::of(emptyList())}});
    return;
  }
  // Stored ids are compared as text, so an id that isn't a string is turned into its JSON text
  // first; the number 7 becomes "7".
  const std::string conv = conversationId.is_string() ? conversationId.get<std::string>() : toJsonText(conversationId);
  auto next = removeWhere(store.getState().list("chatMessages"),
                          [&](const Value& m) { return textField(m, "conversationId") == conv; });
  if (next) store.setState({{"chatMessages", Field::of(*next)}});
}

}  // namespace brisko
