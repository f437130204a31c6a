#pragma once
// What the account operations take and give, as the page sees it: the
// sign-in screens' view, service notices, the website connection card and
// e-mail sending.
#include "bridge/shape.hpp"
#include "shell/contract.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(AccountStatus);
BRISKO_SHAPE_TAG(AccountUser);
BRISKO_SHAPE_TAG(AccountView);
BRISKO_SHAPE_TAG(ServiceNotice);
BRISKO_SHAPE_TAG(ServiceNotices);
BRISKO_SHAPE_TAG(TicketInput);
BRISKO_SHAPE_TAG(WebsiteConnection);
BRISKO_SHAPE_TAG(ConnectionKeyInfo);
BRISKO_SHAPE_TAG(ConnectionKeys);
BRISKO_SHAPE_TAG(NewConnectionKey);
BRISKO_SHAPE_TAG(WebsiteOutcome);
BRISKO_SHAPE_TAG(EmailOptions);
BRISKO_SHAPE_TAG(EmailOutcome);

}  // namespace brisko::contract
