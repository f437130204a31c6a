#pragma once
// Operations on the lists that have no screen of their own yet: restaurant
// ingredients and recipes, coaching and agency lists, projects with their
// tasks, bookings, and the team chat (kept in memory only).
//
// Every operation follows the store's conventions: new records get a fresh id
// from uid(prefix); an unknown id changes nothing; a change to stored data
// ends with scheduleSave. Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

class Store;

enum class NewRecordAt { Front, End };

// Adds `fields` as a new record with id uid(prefix) to `list`; gives the id.
std::string addRecord(Store& store, std::string_view list, std::string_view prefix, const Json& fields,
                      NewRecordAt at = NewRecordAt::Front);
// Merges `patch` over the record `id`; false when there is no such record.
bool updateRecord(Store& store, std::string_view list, std::string_view id, const Json& patch);
// Removes the record `id`; false when there is no such record.
bool deleteRecord(Store& store, std::string_view list, std::string_view id);

// recipes[itemId] = lines ({ingredientId, qty} records).
void setRecipe(Store& store, const std::string& itemId, const Json& lines);

// A new project with tasks [], status "active" and createdDate today; gives its id.
std::string addProject(Store& store, const Json& project);
// Gives the new task's id, or "" when the project does not exist.
std::string addTask(Store& store, std::string_view projectId, const std::string& title, const Json& assignee,
                    const Json& extra);
bool updateTask(Store& store, std::string_view projectId, std::string_view taskId, const Json& patch);
bool toggleTask(Store& store, std::string_view projectId, std::string_view taskId);
bool deleteTask(Store& store, std::string_view projectId, std::string_view taskId);
// Gives the new comment, or null when the task does not exist or the text is blank.
Json addTaskComment(Store& store, std::string_view projectId, std::string_view taskId, std::string_view text,
                    const Json& authorId, const Json& authorName);

// Team chat: these lists live in memory only and are never saved.
std::string addChatConversation(Store& store, const Json& fields);
Json addChatMessage(Store& store, const Json& fields);
// Adds the messages whose ids are not present yet; gives how many were added.
size_t receiveChatMessages(Store& store, const Json& messages);
bool updateMessageDeliveryStatus(Store& store, std::string_view id, const std::string& status,
                                 const Json& deliveredToId);
void clearChatMessages(Store& store, const Json& conversationId);

}  // namespace brisko
