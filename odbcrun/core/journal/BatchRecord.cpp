/*
 * Appends a journal record to a batch as one text and strips it back off. The record is recognised
 * only by the exact shape that BatchWithRecord and the table's insert statement give it.
 */
#include "odbcrun/core/journal/BatchRecord.h"

namespace odbcrun {

std::u16string BatchWithRecord(std::u16string_view batch, std::u16string_view record) {
    std::u16string text;
    text.reserve(batch.size() + record.size() + 2);
    text += batch;
    text += u"\n;";
    text += record;
    return text;
}

std::u16string_view WithoutRecord(std::u16string_view sent) {
    static constexpr std::u16string_view kColumns =
        u" (run_id, entry_no, batch_no, text_offset) values (";
    const size_t at = sent.rfind(u"\n;insert into ");
    // The text is returned whole unless its last line starts the insert, names the journal columns
    // and ends with ')'. A batch that merely mentions such an insert earlier in its text is
    // therefore kept intact.
    if (at == std::u16string_view::npos || sent.find(kColumns, at) == std::u16string_view::npos ||
        sent.find(u'\n', at + 1) != std::u16string_view::npos || !sent.ends_with(u")")) {
        return sent;
    }
    return sent.substr(0, at);
}

} // namespace odbcrun
