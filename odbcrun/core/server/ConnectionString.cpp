/*
 * Builds ODBC connection strings and the connect messages shown to the user. Each user value
 * passes through QuoteConnectionValue, which braces only values that would otherwise break the
 * attribute list.
 */
#include "odbcrun/core/server/ConnectionString.h"

namespace odbcrun {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

bool NeedsBraces(std::u16string_view value) {
    // An empty value needs no braces, so an empty password leaves a bare "PWD=" at the end.
    if (value.empty())
        return false;
    // Only outer blanks force braces, so "SQL Server" stays as it is and " x" becomes "{ x}".
    if (IsBlank(value.front()) || IsBlank(value.back()))
        return true;
    return value.find_first_of(u";{}=") != std::u16string_view::npos;
}

// Inside braces only '}' is special, and a doubled one stands for itself.
std::u16string Braced(std::u16string_view value) {
    std::u16string text = u"{";
    // For example, a}b becomes {a}}b}.
    for (char16_t c : value) {
        text += c;
        if (c == u'}')
            text += u'}';
    }
    text += u'}';
    return text;
}

} // namespace

std::u16string QuoteConnectionValue(std::u16string_view value) {
    if (!NeedsBraces(value))
        return std::u16string(value);
    return Braced(value);
}

// The driver name always sits in braces, which lets it hold blanks ("SQL Server").
std::u16string TrustedConnectionString(std::u16string_view driver, std::u16string_view server) {
    return u"DRIVER=" + Braced(driver) + u";Trusted_Connection=yes;SERVER=" +
           QuoteConnectionValue(server) + u";";
}

std::u16string LoginConnectionString(std::u16string_view driver, std::u16string_view server,
                                     std::u16string_view user, std::u16string_view password) {
    return u"DRIVER=" + Braced(driver) + u";Trusted_Connection=no;SERVER=" +
           QuoteConnectionValue(server) + u";UID=" + QuoteConnectionValue(user) + u";PWD=" +
           QuoteConnectionValue(password);
}

std::u16string BrowseRequestString(std::u16string_view driver) {
    // Unlike the connect strings, the driver is braced only when needed, so "SQL Server" gives
    // "DRIVER=SQL Server".
    return u"DRIVER=" + QuoteConnectionValue(driver);
}

std::u16string MissingDriverText(std::u16string_view driver) {
    return u"No ODBC driver named \"" + std::u16string(driver) +
           u"\" is registered in odbcinst.ini (odbcinst -j shows where it is). Register your "
           u"SQL Server driver under that name, or set ODBCRUN_DRIVER to the name it is "
           u"registered under.";
}

std::u16string LoginTimeoutText(std::u16string_view server, unsigned long seconds) {
    std::u16string count;
    // to_string gives only ASCII digits, so widening each char on its own is exact.
    for (const char c : std::to_string(seconds))
        count += static_cast<char16_t>(c);
    // An empty server leaves the name out; a given name goes in quotes unchanged.
    const std::u16string who =
        server.empty() ? u"The server" : u"The server \"" + std::u16string(server) + u"\"";
    // A count of 1 reads "1 second"; any other count, zero included, takes the plural.
    return who + u" did not answer within " + count + (seconds == 1 ? u" second" : u" seconds") +
           u". Check that it is running and that its name is right, or allow more time.";
}

} // namespace odbcrun
