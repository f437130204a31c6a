#include "account/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// signedOut: the sign-in screen; verify: "Verify your email"; signedIn: on to the vault.
BRISKO_SHAPE(AccountStatus, oneOf({"signedOut", "verify", "signedIn"}))
BRISKO_SHAPE(AccountUser, object({{"uid", text()}, {"name", text()}, {"email", text()}}))
BRISKO_SHAPE(AccountView, object({
                              // A service address is configured: otherwise every online feature hides.
                              {"online", boolean()},
                              // The website's address, for the terms and privacy pages.
                              {"site", text()},
                              {"status", AccountStatus::shape()},
                              {"user", nullable(AccountUser::shape())},
                              // The account was made in this run ("Wrong email? Change it" deletes it).
                              {"fresh", boolean()},
                              // "Use this device only" was chosen for this run.
                              {"skipped", boolean()},
                              // Where the code went, and its id on the service.
                              opt("to", text()),
                              opt("otpId", text()),
                              // A catalogue key the sign-in screen shows (why it came back).
                              opt("note", text()),
                              // Asking for the code failed: the sentence to show beside "Resend code".
                              opt("trustError", Said::shape()),
                          }))
BRISKO_SHAPE(ServiceNotice, object({{"id", text()}, {"title", text()}, {"body", text()}}))
BRISKO_SHAPE(ServiceNotices, object({{"rev", number()}, {"items", listOf(ServiceNotice::shape())}}))
BRISKO_SHAPE(TicketInput, object({
                              {"kind", text()},
                              {"message", text()},
                              opt("rating", nullable(number())),
                              opt("context", object({opt("page", text())})),
                          }))
BRISKO_SHAPE(WebsiteConnection, object({{"linked", boolean()}, opt("masked", text())}))
BRISKO_SHAPE(ConnectionKeyInfo, object({
                                    {"id", text()},
                                    {"label", text()},
                                    {"masked", text()},
                                    {"createdAt", nullable(number())},
                                    {"lastUsedAt", nullable(number())},
                                    {"revokedAt", nullable(number())},
                                }))
BRISKO_SHAPE(ConnectionKeys, object({{"keys", listOf(ConnectionKeyInfo::shape())}}))
BRISKO_SHAPE(NewConnectionKey, object({{"key", text()}, {"masked", text()}}))
BRISKO_SHAPE(WebsiteOutcome, object({{"said", Said::shape()}}))
BRISKO_SHAPE(EmailOptions, object({opt("html", text()), opt("replyTo", text()), opt("custom", boolean())}))
BRISKO_SHAPE(EmailOutcome, object({
                               {"ok", boolean()},
                               opt("error", text()),
                               opt("key", text()),
                               opt("params", recordOf(text())),
                               opt("ownerNeeded", boolean()),
                               // The fallback: the same message in the person's own mail program.
                               {"mailto", text()},
                           }))

}  // namespace brisko::contract
