#pragma once

#include "base/ProgramInfo.h"
#include "platform/Application.h"
#include "support/ScriptedServices.h"

#include <QTest>

#include <type_traits>

namespace testing {

// One row of the running test's data table, one line in the source: dataRow("name", a, b) adds
// newRow("name") << a << b, text literals as QString.
template <class... T> void dataRow(const char* name, const T&... values) {
    const auto cell = [](const auto& value) -> decltype(auto) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, const char*>)
            return QString::fromUtf8(value);
        else
            return (value);
    };
    (QTest::newRow(name) << ... << cell(values));
}

} // namespace testing

// The entry point of every test executable: the real application object with its general error
// handler and name, the offscreen platform, and the scripted desktop in place of the real one.
#define TESSALY_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv) {                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        platform::TApplication app(argc, argv);                                                                        \
        platform::TApplication::setApplicationName(QString::fromLatin1(ProductName));                                  \
        testing::ScriptedServices services;                                                                            \
        testing::installScripted(services);                                                                            \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
