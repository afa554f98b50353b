#include "plusrun/ui/AnsiText.h"

#include <QStringDecoder>
#include <array>

namespace plusrun {

namespace {

// Windows-1252 for 0x80 to 0x9F; the five bytes it leaves unassigned keep their Latin-1
// control characters. Every other byte is the Latin-1 character of the same number.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromCp1252(std::string_view text) {
    QString decoded;
    decoded.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        decoded += byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
    }
    return decoded;
}

} // namespace

QString FromAnsi(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return utf8.hasError() ? FromCp1252(text) : decoded;
}

std::string ToAnsi(const QString& text) {
    return text.toStdString();
}

QString FilledMessage(const char* format, std::string_view value) {
    return QString::fromUtf8(format).replace(QStringLiteral("%s"), FromAnsi(value));
}

} // namespace plusrun
