/*
 * Prints the batches of a run that sends nothing: the view writes a "-- " comment line for each
 * entry, and the connection writes each statement followed by "GO", so the output reads as a
 * script. Every call on the connection succeeds.
 */
#include "odbcrun/cli/DryRun.h"

#include "odbcrun/core/text/TextCodec.h"

namespace odbcrun {

namespace {

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

int DryRunConnection::Execute(const Batch& batch) {
    std::string text = ToUtf8(batch.m_strText);
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops the '\r' of each "\r\n" pair, so "a\r\nb" prints as "a\nb". A lone '\r' is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        shown += text[i];
    }
    m_out << shown << "\nGO\n";
    return 0;
}

void DryRunView::InsertRow(int, const std::u16string& message) {
    // A found entry's row reads the entry followed by "...".
    static constexpr std::u16string_view running = u"...";
    std::u16string name = message;
    // Removes the last three characters of every message except "File not found:" ones, so
    // "a.sql..." prints "-- a.sql". Messages shorter than three characters print whole.
    if (!StartsWith(message, u"File not found: ") && name.size() >= running.size()) {
        name.resize(name.size() - running.size());
    }
    m_out << "-- " << ToUtf8(name) << "\n";
}

void DryRunView::SetRow(int, const std::u16string& message, const std::u16string&,
                        const std::u16string&) {
    // Only a failed open is worth a comment line, because counts mean nothing when no statement
    // reaches a server.
    if (StartsWith(message, u"Could not open: ")) {
        m_out << "-- " << ToUtf8(message) << "\n";
    }
}

RunView::Answer DryRunView::MessageBox(const std::u16string& text, const std::u16string& caption,
                                       Icon, Buttons) {
    m_err << ToUtf8(caption) << ": " << ToUtf8(text) << "\n";
    return ANSWER_OK;
}

} // namespace odbcrun
