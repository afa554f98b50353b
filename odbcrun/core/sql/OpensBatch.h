#pragma once

#include <string_view>

namespace odbcrun {

// Whether the batch's first statement must open its batch on SQL Server: CREATE (or CREATE
// OR ALTER) PROCEDURE, FUNCTION, TRIGGER, VIEW, SCHEMA, DEFAULT or RULE, and ALTER
// PROCEDURE, FUNCTION, TRIGGER or VIEW. Such a batch is sent as it is: its record goes in
// a statement of its own. Blanks and comments before the first word are passed over.
bool MustOpenBatch(std::u16string_view batch);

} // namespace odbcrun
