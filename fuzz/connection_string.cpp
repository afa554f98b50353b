// Connection strings, round trip: whatever the driver name, server, user and password
// hold, a driver reading the built string finds exactly the attributes the form names,
// in its order, with exactly those values; no value can end an attribute early or add one.
#include "FuzzCheck.h"
#include "OdbcAttributes.h"

#include "odbcrun/core/server/ConnectionString.h"
#include "odbcrun/core/text/TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

using namespace odbcrun;

namespace {

void CheckAttributes(const std::u16string& text,
                     const std::vector<std::pair<std::u16string, std::u16string>>& expected) {
    const std::optional<OdbcAttributes> attributes = ParseOdbcAttributes(text);
    FUZZ_CHECK(attributes.has_value(), "malformed: %s", ToUtf8(text).c_str());
    FUZZ_CHECK(attributes->size() == expected.size(), "%zu attributes in %s", attributes->size(),
               ToUtf8(text).c_str());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [key, value] = (*attributes)[i];
        FUZZ_CHECK(key == expected[i].first, "key %zu is %s in %s", i, ToUtf8(key).c_str(),
                   ToUtf8(text).c_str());
        FUZZ_CHECK(value == expected[i].second, "%s is [%s] in %s", ToUtf8(key).c_str(),
                   ToUtf8(value).c_str(), ToUtf8(text).c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::u16string driver = FromUtf8(provider.ConsumeRandomLengthString());
    const std::u16string server = FromUtf8(provider.ConsumeRandomLengthString());
    const std::u16string user = FromUtf8(provider.ConsumeRandomLengthString());
    const std::u16string password = FromUtf8(provider.ConsumeRemainingBytesAsString());

    // A driver takes "yes" for an integrated login that ignores UID and PWD.
    CheckAttributes(TrustedConnectionString(driver, server),
                    {{u"DRIVER", driver}, {u"Trusted_Connection", u"yes"}, {u"SERVER", server}});
    CheckAttributes(LoginConnectionString(driver, server, user, password),
                    {{u"DRIVER", driver},
                     {u"Trusted_Connection", u"no"},
                     {u"SERVER", server},
                     {u"UID", user},
                     {u"PWD", password}});
    CheckAttributes(BrowseRequestString(driver), {{u"DRIVER", driver}});
    return 0;
}
