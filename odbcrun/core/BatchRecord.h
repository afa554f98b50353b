#pragma once

#include <string>
#include <string_view>

namespace odbcrun {

// Whether the batch's first statement must open its batch on SQL Server: CREATE (or CREATE
// OR ALTER) PROCEDURE, FUNCTION, TRIGGER, VIEW, SCHEMA, DEFAULT or RULE, and ALTER
// PROCEDURE, FUNCTION, TRIGGER or VIEW. Such a batch is sent as it is: its record goes in
// a statement of its own. Blanks and comments before the first word are passed over.
bool MustOpenBatch(std::u16string_view batch);

// The batch and its record as one text for one round trip: the batch unchanged, a line
// break (ending a line comment the batch may end with), ';' (ending its last statement)
// and the record.
std::u16string BatchWithRecord(std::u16string_view batch, std::u16string_view record);

// The batch a text BatchWithRecord made was made of: the text without a journal table's
// record after it; the text itself when it carries none.
std::u16string_view WithoutRecord(std::u16string_view sent);

} // namespace odbcrun
