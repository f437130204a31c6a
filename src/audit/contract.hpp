#pragma once
// What the audit trail's operations take and give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(AuditActorType);
BRISKO_SHAPE_TAG(AuditOutcome);
BRISKO_SHAPE_TAG(AuditModuleChip);
BRISKO_SHAPE_TAG(AuditRange);
BRISKO_SHAPE_TAG(AuditChange);
BRISKO_SHAPE_TAG(AuditDiff);
BRISKO_SHAPE_TAG(AuditEntry);
BRISKO_SHAPE_TAG(AuditInput);
BRISKO_SHAPE_TAG(UndoReason);
BRISKO_SHAPE_TAG(UndoWarning);
BRISKO_SHAPE_TAG(UndoCheckResult);
BRISKO_SHAPE_TAG(AuditTime);
BRISKO_SHAPE_TAG(AuditRowView);
BRISKO_SHAPE_TAG(AuditViewEntry);
BRISKO_SHAPE_TAG(AuditFilter);
BRISKO_SHAPE_TAG(AuditView);
BRISKO_SHAPE_TAG(CsvFile);

}  // namespace brisko::contract
