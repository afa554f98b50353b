#pragma once

#include <string>
#include <type_traits>
#include <utility>

namespace odbcrun {

// What one round trip to the server carries: the user's batch as the script holds it, and
// the statement that records it in the journal table, which goes with it in its
// transaction (empty when nothing records it). The two stay apart on their way down: only
// the layer nearest the driver decides how the record travels.
struct Batch {
    Batch() = default;
    // A text that is a batch without a record; a string or a literal may stand for one.
    template <class Text>
    requires std::is_constructible_v<std::u16string, Text&&> Batch(Text&& text,
                                                                   std::u16string record = {})
        : m_strText(std::forward<Text>(text)), m_strRecord(std::move(record)) {}

    std::u16string m_strText;
    std::u16string m_strRecord;
};

} // namespace odbcrun
