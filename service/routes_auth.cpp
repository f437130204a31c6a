// Accounts: sign-up, log-in, refreshing the identity token, log-out, the
// password reset by e-mail link, and deleting an account made by mistake.
#include "service/service.hpp"

namespace brisko::service {

namespace {

// In milliseconds, like now(); token expiry is in seconds, hence the now() / 1000 where tokens are
// signed.
constexpr int64_t kMinute = 60 * 1000;
constexpr int kLoginTriesPerWindow = 10;  // in 15 minutes, per e-mail
constexpr int kResetsPerHour = 3;
constexpr size_t kMaxPassword = 1024;

// Checked here as well as in the program: the service trusts no client.
std::optional<std::string> passwordRefusal(const std::string& password) {
  if (password.size() < 6) return "Password needs at least 6 characters.";
  // The JSON routes already pass this limit to textMember, but a password from the reset form
  // reaches the hash with no other length check than this one.
  if (password.size() > kMaxPassword) return "That password is too long.";
  return std::nullopt;
}

// "  Ana \n" has its first kept character at 2 and its last at 4, so substr takes 4 - 2 + 1 = 3.
// Text of nothing but blanks returns early, because npos cannot be a start for substr.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\n") - a + 1);
}

// The account as clients see it. Build answers from this and not from Account, which also holds
// the password hash.
json userOf(const Account& a) { return {{"uid", a.uid}, {"name", a.name}, {"email", a.email}}; }

// Reads a form body (application/x-www-form-urlencoded) into its fields.
std::map<std::string, std::string> formFields(const std::string& body) {
  std::map<std::string, std::string> out;
  // Turns "+" into a space and "%41" into "A". A "%" without two hex digits after it is kept as it
  // stands; that check also keeps stoi from throwing.
  auto decode = [](const std::string& s) {
    std::string d;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') d += ' ';
      else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        d += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        d += s[i];
      }
    }
    return d;
  };
  size_t start = 0;
  // Splits on the raw "&" and "=" before decoding, so an encoded %26 or %3D stays inside its
  // value. The last pair sets start to size + 1, which ends the loop; an empty body gives one
  // empty pair, dropped for want of "=". A repeated field keeps its last value.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos) out[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

// The title is escaped here but inner goes in as markup, so callers must escape whatever outside
// text they put into it.
std::string page(const std::string& title, const std::string& inner) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         htmlEscape(title) +
         "</title><style>body{font-family:sans-serif;background:#f7f6f2;max-width:26rem;margin:3rem auto;padding:0 "
         "1rem}input,button{font:inherit;padding:.5rem;width:100%;box-sizing:border-box;margin:.3rem 0}</style>"
         "</head><body><h1>" +
         htmlEscape(title) + "</h1>" + inner + "</body></html>";
}

}  // namespace

// The common end of signUp and logIn. The refresh token itself leaves only in this answer while
// the store gets its digest, so it cannot be read back later. The identity token carries the id of
// the session just stored, which is how logOut by identity token finds what to revoke.
Response Service::signedIn(const Account& a, const std::string& deviceId, bool created) {
  const std::string refreshToken = randomToken(32);
  Session s{randomId("s"), a.uid, deviceId, now(), false};
  store_.addSession(s, signer_.digest("refresh", refreshToken));
  const std::string idToken = signer_.signToken({{"uid", a.uid}, {"sid", s.id}}, now() / 1000 + config_.tokenSeconds);
  return ok({{"user", userOf(a)},
             {"idToken", idToken},
             {"refreshToken", refreshToken},
             {"expiresIn", config_.tokenSeconds},
             {"created", created}});
}

Response Service::signUp(const Request& r) {
  auto body = objectBody(r);
  if (!body) return fail(400, "The request is not a JSON object.");
  auto name = textMember(*body, "name", 400);
  auto email = textMember(*body, "email", 254);
  auto password = textMember(*body, "password", kMaxPassword);
  auto device = textMember(*body, "deviceId", 64);
  if (!name || trimmed(*name).size() < 2 || trimmed(*name).size() > 80)
    return fail(400, "Please enter your name.", "auth/invalid-name");
  if (!email || !looksLikeEmail(*email)) return fail(400, "That email address does not look right.", "auth/invalid-email");
  if (!password || passwordRefusal(*password))
    return fail(400, password ? *passwordRefusal(*password) : "Password needs at least 6 characters.",
                "auth/weak-password");
  if (!device || !isDeviceId(*device)) return fail(400, "This device's id is missing.", "auth/invalid-device");
  // The e-mail is stored in lower case, the form logIn and sendReset look it up in; another
  // spelling of the case would not be found.
  Account a{randomId("u"), lowerCase(*email), trimmed(*name), hashPassword(*password), now(), false};
  // The lookup alone does not settle it: two sign-ups for one address can both find it free, so
  // createAccount's own answer decides and its refusal gets the same 409.
  if (store_.accountByEmail(a.email) || !store_.createAccount(a)) {
    return fail(409, "That email already has an account. Log in instead.", "auth/email-already-in-use");
  }
  return signedIn(a, *device, true);
}

Response Service::logIn(const Request& r) {
  auto body = objectBody(r);
  if (!body) return fail(400, "The request is not a JSON object.");
  auto email = textMember(*body, "email", 254);
  auto password = textMember(*body, "password", kMaxPassword);
  auto device = textMember(*body, "deviceId", 64);
  if (!email || !looksLikeEmail(*email)) return fail(400, "That email address does not look right.", "auth/invalid-email");
  if (!password) return fail(400, "Email or password is wrong.", "auth/invalid-credential");
  if (!device || !isDeviceId(*device)) return fail(400, "This device's id is missing.", "auth/invalid-device");
  // Keyed by the lower-case address, so changing the case of letters does not open a fresh count;
  // completeReset clears the same key.
  const std::string bucket = "login:" + lowerCase(*email);
  // Counted before the password is looked at, so right and wrong tries both add up. A count of 10
  // still passes and 11 is refused, without the cost of a hash.
  if (store_.countAttempt(bucket, now(), 15 * kMinute) > kLoginTriesPerWindow) {
    return fail(429, "Too many attempts. Wait a minute and try again.", "auth/too-many-requests");
  }
  auto account = store_.accountByEmail(lowerCase(*email));
  // An unknown e-mail takes as long as a wrong password and is answered the
  // same, so sign-in does not tell who has an account.
  static const std::string kNobody = hashPassword(randomToken(16));
  const bool matches = passwordMatches(account ? account->passwordHash : kNobody, *password);
  if (!account || !matches) return fail(400, "Email or password is wrong.", "auth/invalid-credential");
  // A successful log-in wipes earlier mistakes, so they do not add to the next ones.
  store_.clearAttempts(bucket);
  return signedIn(*account, *device, false);
}

// Trades a refresh token for a new identity token. The refresh token is not replaced: the device
// keeps using the same one until its session is revoked.
Response Service::refresh(const Request& r) {
  auto body = objectBody(r);
  auto token = body ? textMember(*body, "refreshToken", 200) : std::nullopt;
  if (!token || token->empty()) return fail(400, "A refresh token is needed.");
  // The purpose "refresh" has to match the one in signedIn, since it is part of the digest; with
  // another word no session would be found.
  auto session = store_.sessionByRefresh(signer_.digest("refresh", *token));
  auto account = session ? store_.accountById(session->uid) : std::nullopt;
  // A session whose account has since gone is answered like a revoked one. The test for an empty
  // session comes first because the next one reads through it.
  if (!session || session->revoked || !account) {
    return fail(401, "Session expired — sign in again.", "auth/session-revoked");
  }
  const std::string idToken =
      signer_.signToken({{"uid", session->uid}, {"sid", session->id}}, now() / 1000 + config_.tokenSeconds);
  return ok({{"idToken", idToken}, {"expiresIn", config_.tokenSeconds}, {"user", userOf(*account)}});
}

// By the refresh token, so a device whose identity token ran out can still
// end its session; else by the identity token.
Response Service::logOut(const Request& r) {
  auto body = objectBody(r);
  auto token = body ? textMember(*body, "refreshToken", 200) : std::nullopt;
  if (token && !token->empty()) {
    auto session = store_.sessionByRefresh(signer_.digest("refresh", *token));
    // A refresh token that was sent but is unknown ends here; the identity token is tried only
    // when no refresh token came.
    if (!session) return fail(401, "Not signed in.", "auth/invalid-token");
    store_.revokeSession(session->id);
    return ok();
  }
  Response refusal;
  auto c = caller(r, false, refusal);
  if (!c) return refusal;
  store_.revokeSession(c->sessionId);
  return ok();
}

// Passes false to caller, so a device still waiting for its code gets an answer too, with
// "trusted" telling how it stands.
Response Service::me(const Request& r) {
  Response refusal;
  auto c = caller(r, false, refusal);
  if (!c) return refusal;
  auto account = store_.accountById(c->uid);
  if (!account) return fail(401, "Session expired — sign in again.", "auth/session-revoked");
  return ok({{"user", userOf(*account)}, {"trusted", store_.isTrusted(c->uid, c->deviceId)}});
}

Response Service::deleteAccount(const Request& r) {
  Response refusal;
  auto c = caller(r, false, refusal);
  if (!c) return refusal;
  auto account = store_.accountById(c->uid);
  if (!account) return fail(401, "Session expired — sign in again.", "auth/session-revoked");
  // Only the "wrong e-mail" road: an account whose address nobody has
  // confirmed, made within the hour. Anything older holds real data.
  if (account->emailVerified || now() - account->createdMs > 60 * kMinute) {
    return fail(403, "Only an account made in the last hour whose email was never confirmed can be deleted here.",
                "auth/requires-recent-login");
  }
  store_.deleteAccount(c->uid);
  return ok();
}

Response Service::sendReset(const Request& r) {
  auto body = objectBody(r);
  auto email = body ? textMember(*body, "email", 254) : std::nullopt;
  if (!email || !looksLikeEmail(*email)) return fail(400, "Enter the email you signed up with.", "auth/invalid-email");
  const std::string address = lowerCase(*email);
  auto account = store_.accountByEmail(address);
  // The same answer whether or not the address has an account.
  if (!account || store_.countAttempt("reset:" + address, now(), 60 * kMinute) > kResetsPerHour) return ok();
  const std::string token = randomToken(32);
  // Only the digest is stored, under the purpose "reset"; the working token exists in the mailed
  // link alone. The link's end is an absolute time in milliseconds, one hour from now.
  store_.addResetLink(signer_.digest("reset", token), account->uid, now() + 60 * kMinute);
  // The token is base64url text, so it can stand in a query without escaping.
  const std::string link = config_.siteBase + "/reset?token=" + token;
  mail_.send({account->email, "Reset your Brisko password",
              "Hello " + account->name + ",\n\nTo choose a new password for Brisko, open this link within an hour:\n\n" +
                  link + "\n\nIf you did not ask for this, you can ignore this email; your password stays as it is.\n",
              "", "", ""});
  return ok();
}

// Does not check the token, only carries it from the link into the form's hidden field;
// completeReset judges it on submit. The escape keeps a query value from closing the attribute and
// adding markup of its own.
Response Service::resetPage(const Request& r) {
  auto token = r.query.find("token");
  Response res;
  res.html = page("Choose a new password",
                  "<form method=\"post\" action=\"/reset\"><input type=\"hidden\" name=\"token\" value=\"" +
                      htmlEscape(token == r.query.end() ? "" : token->second) +
                      "\"><label>New password (at least 6 characters)<input type=\"password\" name=\"password\" "
                      "minlength=\"6\" required autocomplete=\"new-password\"></label>"
                      "<button type=\"submit\">Save the new password</button></form>");
  return res;
}

// Serves both the form of resetPage and a JSON client. Both end in the same checks, and only the
// shape of the answer differs.
Response Service::completeReset(const Request& r) {
  const bool form = r.contentType == "application/x-www-form-urlencoded";
  std::string token, password;
  if (form) {
    auto fields = formFields(r.body);
    // A missing field reads as empty text, which the password check or the empty-token test below
    // then refuses.
    token = fields["token"];
    password = fields["password"];
  } else {
    auto body = objectBody(r);
    auto t = body ? textMember(*body, "token", 200) : std::nullopt;
    auto p = body ? textMember(*body, "password", kMaxPassword) : std::nullopt;
    if (!t || !p) return fail(400, "The request is not a JSON object.");
    token = *t, password = *p;
  }
  // A form post also gets its result as a page, since a browser shows it; the status stays the
  // same for both kinds.
  auto answer = [&](int status, const std::string& sentence) {
    Response res = status == 200 ? ok() : fail(status, sentence);
    if (form) res.html = page(status == 200 ? "Password changed" : "Password not changed", "<p>" + htmlEscape(sentence) + "</p>");
    return res;
  };
  // Comes before the link is taken, because taking uses it up: after a password that is too short,
  // the same link still works for another try.
  if (auto why = passwordRefusal(password)) return answer(400, *why);
  auto uid = token.empty() ? std::nullopt : store_.takeResetLink(signer_.digest("reset", token), now());
  if (!uid) return answer(400, "This reset link has expired or was already used. Ask for a new one.");
  // The new password is set before the sessions are revoked. In the other order, a log-in with the
  // old password between the two steps would open a session that survives the reset.
  store_.setPassword(*uid, hashPassword(password));
  // Every device signed in with the old password has to sign in again.
  store_.revokeSessionsOf(*uid);
  // Someone who ran into the log-in limit with a forgotten password can then sign in at once with
  // the new one.
  if (auto account = store_.accountById(*uid)) store_.clearAttempts("login:" + account->email);
  return answer(200, "Your password is changed. Sign in to Brisko with the new one.");
}

}  // namespace brisko::service
