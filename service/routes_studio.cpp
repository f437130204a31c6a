// What devices tell the service (hello at sign-in, support tickets, crash
// reports) and the notices it has for them.
#include "service/service.hpp"

namespace brisko::service {

namespace {

// The device description a hello or a crash report carries, members checked
// and cut to sizes a real device never exceeds.
std::optional<json> deviceOf(const json& body) {
  // A missing or null device is fine and gives an empty object; a device of another type gives
  // nullopt, which hello and crash answer with 400.
  auto it = body.find("device");
  if (it == body.end() || it->is_null()) return json::object();
  if (!it->is_object()) return std::nullopt;
  json out = json::object();
  // Only these four members are copied, so anything else a client adds is not stored. One that
  // textMember does not accept refuses the whole description, while an empty one is just left out.
  for (const char* key : {"model", "os", "screen", "lang"}) {
    auto v = textMember(*it, key, 200);
    if (!v) return std::nullopt;
    if (!v->empty()) out[key] = *v;
  }
  return out;
}

// Cuts to at most n bytes without splitting a character: "aé" is 3 bytes, and cut to 2 it would
// end inside the "é", so end steps back to 1 and "a" remains. Half a character would make the
// later dump() throw on invalid UTF-8.
std::string cut(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  // s[end] is in range, because s is longer than n here.
  size_t end = n;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;  // whole UTF-8 characters
  return s.substr(0, end);
}

}  // namespace

Response Service::hello(const Request& r) {
  Response refusal;
  json body;
  auto c = callerWithBody(r, true, body, refusal);
  if (!c) return refusal;
  auto app = textMember(body, "app", 40);
  auto platform = textMember(body, "platform", 20);
  auto version = textMember(body, "version", 40);
  auto device = deviceOf(body);
  if (!app || app->empty() || !platform || !version || !device) return fail(400, "The hello is not complete.");
  // The device id comes from the session and not from the body, so a client cannot report under
  // another device's id.
  store_.addReport({"hello", c->uid, "",
                    json{{"app", *app}, {"platform", *platform}, {"version", *version}, {"device", *device},
                         {"deviceId", c->deviceId}}
                        .dump()});
  return ok();
}

Response Service::notices(const Request& r) {
  Response refusal;
  auto c = caller(r, true, refusal);
  if (!c) return refusal;
  auto app = r.query.find("app");
  // The app name comes from the query and not through textMember, so its limit of 40 is checked by
  // hand.
  if (app == r.query.end() || app->second.empty() || app->second.size() > 40) return fail(400, "Which app?");
  json list = json::array();
  // These are the notices that main's --add-notice puts into the store for the same app name.
  for (const Notice& n : store_.notices(app->second)) list.push_back({{"id", n.id}, {"title", n.title}, {"body", n.body}});
  return ok({{"notices", list}});
}

Response Service::ticket(const Request& r) {
  Response refusal;
  json body;
  auto c = callerWithBody(r, true, body, refusal);
  if (!c) return refusal;
  auto app = textMember(body, "app", 40);
  auto kind = textMember(body, "kind", 40);
  auto message = textMember(body, "message", 5000);
  if (!app || app->empty() || !kind || !message || message->empty()) return fail(400, "Write what the ticket is about.");
  json ticket = {{"app", *app}, {"kind", *kind}, {"message", *message}};
  if (auto rating = body.find("rating"); rating != body.end() && !rating->is_null()) {
    // The type is tested first because JSON values of different types compare by type and not by
    // value. Fractions such as 4.5 pass; a missing or null rating leaves the member out.
    if (!rating->is_number() || *rating < 0 || *rating > 5) return fail(400, "A rating is from 0 to 5.");
    ticket["rating"] = *rating;
  }
  // Context is a help and not a condition: an unusable one, or an unusable member, is skipped and
  // the ticket still goes in. "context" appears in the report only once a member is kept.
  if (auto context = body.find("context"); context != body.end() && context->is_object()) {
    for (const char* key : {"page", "version", "platform"}) {
      auto v = textMember(*context, key, 200);
      if (v && !v->empty()) ticket["context"][key] = *v;
    }
  }
  const std::string id = randomId("t");
  // The report and the answer carry the same id, so a ticket can be found by what the device was
  // told.
  ticket["id"] = id;
  store_.addReport({"ticket", c->uid, "", ticket.dump()});
  return ok({{"id", id}});
}

// Sent before sign-in too (a crash on the sign-in screen), so a token is
// taken when it is good and ignored otherwise.
Response Service::crash(const Request& r) {
  Response ignored;
  // A refusal lands in ignored and is never returned; the report is then stored with an empty uid.
  auto c = r.bearer.empty() ? std::nullopt : caller(r, false, ignored);
  auto body = objectBody(r);
  if (!body) return fail(400, "The request is not a JSON object.");
  auto app = textMember(*body, "app", 40);
  // Two limits work together: a message up to 16000 is accepted but only 1000 bytes are stored,
  // and a stack up to 64000 is stored as 8000. A long report is thus shortened where a single
  // tight limit would lose it.
  auto message = textMember(*body, "message", 16000);
  auto stack = textMember(*body, "stack", 64000);
  auto url = textMember(*body, "url", 2000);
  auto version = textMember(*body, "version", 40);
  auto platform = textMember(*body, "platform", 20);
  auto device = deviceOf(*body);
  if (!app || app->empty() || !message || message->empty() || !stack || !url || !version || !platform || !device)
    return fail(400, "The crash report is not complete.");
  store_.addReport({"crash", c ? c->uid : "", "",
                    json{{"app", *app},
                         {"message", cut(*message, 1000)},
                         {"stack", cut(*stack, 8000)},
                         {"url", *url},
                         {"version", *version},
                         {"platform", *platform},
                         {"device", *device}}
                        .dump()});
  return ok();
}

}  // namespace brisko::service
