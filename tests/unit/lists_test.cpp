// Generic list operations: projects and tasks, chat, plain lists.
#include <gtest/gtest.h>

#include "core/lists.hpp"
#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {
namespace {

// Runs the list helpers against a real Store whose clock, random source and timers are under the
// test's control, then reads the state back to see what changed. A typical test adds a record,
// passes the returned id to an update and compares the stored result. Lists and records sit behind
// shared handles, so comparing handles tells an untouched one from a rebuilt one. The text helper
// tests at the end need no store.
struct ListsFixture : ::testing::Test {
  FixedClock clock{1767225600000};  // 2026-01-01 05:30 in India
  SeededRandom random{3};
  ManualTimers timers;
  // Members are built in the order they are declared, so the clock, random source and timers must
  // stay above the store constructed from them.
  Store store{clock, random, timers};

  // Tasks live inside their project's record, so both ids are needed. The result is a JSON copy;
  // call again after an update to see the new values.
  Json task(const std::string& projectId, const std::string& taskId) {
    for (const auto& p : *store.getState().list("projects"))
      if ((*p)["id"] == projectId)
        for (const auto& t : (*p)["tasks"])
          if (t["id"] == taskId) return toJson(t);
    return nullptr;
  }
};

TEST_F(ListsFixture, NewRecordsGoFirstAndUnknownIdsChangeNothing) {
  const std::string a = addRecord(store, "ingredients", "ing", {{"name", "Sugar"}, {"id", "forged"}});
  const std::string b = addRecord(store, "ingredients", "ing", {{"name", "Tea"}});
  EXPECT_EQ(a.rfind("ing_", 0), 0u);  // a given id is never kept: ids are never reused
  const List& list = store.getState().list("ingredients");
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->at("id"), b);
  EXPECT_TRUE(store.savePending());

  // Copying the handle keeps the old list at hand. The equality check after the two failed calls
  // then proves that no new list was stored, not even one with equal contents.
  const List before = store.getState().list("ingredients");
  EXPECT_FALSE(updateRecord(store, "ingredients", "ing_missing", {{"name", "X"}}));
  EXPECT_FALSE(deleteRecord(store, "ingredients", "ing_missing"));
  EXPECT_EQ(store.getState().list("ingredients"), before);

  EXPECT_TRUE(updateRecord(store, "ingredients", a, {{"stock", 5}}));
  EXPECT_EQ((*store.getState().list("ingredients"))[1]->at("stock"), 5);
  EXPECT_EQ((*store.getState().list("ingredients"))[0], (*before)[0]);  // untouched record keeps identity
}

TEST_F(ListsFixture, TaskStatusAndDoneAlwaysAgree) {
  const std::string prj = addProject(store, {{"name", "Diwali stock"}});
  const Value& project = *(*store.getState().list("projects"))[0];
  EXPECT_EQ(project["status"], "active");
  EXPECT_EQ(project["createdDate"], "2026-01-01");

  const std::string t = addTask(store, prj, "Order diyas", "st_1", Json::object());
  EXPECT_EQ(task(prj, t)["status"], "todo");
  EXPECT_EQ(task(prj, t)["priority"], "medium");

  const struct {
    Json patch;
    bool done;
    const char* status;
    bool stamped;
  } steps[] = {
      {{{"status", "done"}}, true, "done", true},
      {{{"done", false}}, false, "todo", false},
      {{{"status", "review"}}, false, "review", false},
      {{{"done", false}}, false, "review", false},  // undoing a task that was not done keeps its status
      {{{"done", true}}, true, "done", true},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(updateTask(store, prj, t, s.patch));
    const Json now = task(prj, t);
    EXPECT_EQ(now["done"], s.done) << s.patch;
    EXPECT_EQ(now["status"], s.status) << s.patch;
    EXPECT_EQ(now.contains("completedAt"), s.stamped) << s.patch;
  }
  ASSERT_TRUE(toggleTask(store, prj, t));
  EXPECT_EQ(task(prj, t)["status"], "todo");
  EXPECT_FALSE(task(prj, t).contains("completedAt"));
  EXPECT_FALSE(updateTask(store, prj, "task_missing", {{"done", true}}));
  EXPECT_EQ(addTask(store, "prj_missing", "x", nullptr, Json::object()), "");
}

TEST_F(ListsFixture, CommentsAreTrimmedAndSignedByTheSession) {
  Json profile = emptyBusinessProfile();
  profile["owner"] = "Ramesh";
  store.setState({{"business", Field::of(profile)}});
  const std::string prj = addProject(store, Json::object());
  const std::string t = addTask(store, prj, "Call supplier", nullptr, Json::object());

  Json c = addTaskComment(store, prj, t, "  done, paid cash  ", nullptr, nullptr);
  EXPECT_EQ(c["text"], "done, paid cash");
  EXPECT_EQ(c["authorId"], "owner");
  EXPECT_EQ(c["authorName"], "Ramesh");

  // The author is read from the session when the comment is made: without a staff session it was
  // the owner named in the business profile, now it is the staff member.
  store.setState({{"session", Field::of(Json{{"kind", "staff"}, {"staffId", "st_9"}, {"name", "Asha"}, {"perms", Json::array()}})}});
  c = addTaskComment(store, prj, t, "checked", nullptr, nullptr);
  EXPECT_EQ(c["authorId"], "st_9");
  EXPECT_EQ(c["authorName"], "Asha");
  EXPECT_TRUE(addTaskComment(store, prj, t, "   ", nullptr, nullptr).is_null());
  EXPECT_EQ(task(prj, t)["comments"].size(), 2u);
}

TEST_F(ListsFixture, ChatKeepsThePreviewIgnoresDuplicatesAndIsNeverSaved) {
  const std::string conv = addChatConversation(store, {{"type", "group"}, {"title", "Shop"}});
  EXPECT_EQ(addChatConversation(store, {{"id", conv}, {"title", "Renamed"}}), conv);
  EXPECT_EQ((*store.getState().list("chatConversations"))[0]->at("title"), "Shop");

  const std::string longText(70, 'a');
  Json m = addChatMessage(store, {{"conversationId", conv}, {"text", longText}});
  EXPECT_EQ(m["status"], "sending");
  const Value& c = *(*store.getState().list("chatConversations"))[0];
  EXPECT_EQ(c["lastMessagePreview"], std::string(60, 'a'));
  EXPECT_EQ(c["lastMessageAt"], m["createdAt"].get<std::string>());

  // m is already stored, so of these two messages just msg_x counts as new and the list grows from
  // one to two.
  Json incoming = Json::array({m, {{"id", "msg_x"}, {"conversationId", conv}, {"text", "नमस्ते"}}});
  EXPECT_EQ(receiveChatMessages(store, incoming), 1u);
  EXPECT_EQ(store.getState().list("chatMessages")->size(), 2u);
  EXPECT_EQ((*store.getState().list("chatConversations"))[0]->at("lastMessagePreview"), "नमस्ते");

  EXPECT_TRUE(updateMessageDeliveryStatus(store, "msg_x", "delivered", "st_2"));
  EXPECT_TRUE(updateMessageDeliveryStatus(store, "msg_x", "delivered", "st_2"));
  EXPECT_EQ((*store.getState().list("chatMessages"))[1]->at("deliveredTo"), Json::array({"st_2"}));

  EXPECT_FALSE(store.savePending());  // chat lives in memory only
  clearChatMessages(store, conv);
  EXPECT_TRUE(store.getState().list("chatMessages")->empty());
}

TEST(TextHelpers, TrimAndUtf16Slicing) {
  EXPECT_EQ(trimText(" \t x y \n"), "x y");
  // The bytes are a no-break space and an ideographic space. The first split in the literal is
  // needed because the hex escape would otherwise swallow a, b and c as further digits.
  EXPECT_EQ(trimText("\xC2\xA0" "abc" "\xE3\x80\x80"), "abc");
  EXPECT_EQ(sliceUtf16("😀abc", 3), "😀a");  // the emoji counts as two units
  EXPECT_EQ(sliceUtf16("😀abc", 1), "");      // never half a character
}

TEST(TextHelpers, UrlPartsKeepOnlyTheUnreservedCharacters) {
  struct Case {
    // A std::string, because one input holds a zero byte in its middle that would end a C string
    // early.
    std::string text, encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"-_.!~*'()", "-_.!~*'()"},                           // the marks a URL part may carry as they are
      {"Gupta & Sons", "Gupta%20%26%20Sons"},                // space and ampersand would split the query
      {"a@b/c?d=e#f+g,h;i:j", "a%40b%2Fc%3Fd%3De%23f%2Bg%2Ch%3Bi%3Aj"},
      {"100%", "100%25"},                                    // a percent sign is never left to be misread
      {"\"[]{}|^`<>", "%22%5B%5D%7B%7D%7C%5E%60%3C%3E"},
      {"\t\n", "%09%0A"},
      {"चाय", "%E0%A4%9A%E0%A4%BE%E0%A4%AF"},                // every UTF-8 byte, upper-case hex
      {"₹ 5", "%E2%82%B9%205"},
      {"😀", "%F0%9F%98%80"},
      {std::string("a\0b", 3), "a%00b"},
      {"\x7F\xFF", "%7F%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeURIComponent(c.text), c.encoded) << c.text;
}

}  // namespace
}  // namespace brisko
