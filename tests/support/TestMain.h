#pragma once

#include "base/ProgramInfo.h"
#include "platform/Application.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <type_traits>

namespace testing {

// The columns of the running test's data table, one line in the source: columns<int, QString>({"rows",
// "text"}) adds addColumn<int>("rows") and addColumn<QString>("text").
template <class... T> void columns(const std::array<const char*, sizeof...(T)>& names) {
    std::size_t i = 0;
    (QTest::addColumn<T>(names[i++]), ...);
}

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

// $XDG_CONFIG_HOME and $XDG_CACHE_HOME of one test run, removed at its end: where a program folder
// is read-only, Tessaly keeps its settings and temp folder there, never in those of the user who
// runs the tests.
class UserFolders {
public:
    UserFolders() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace testing

// The body of a test executable's main(): the real application object with its general error
// handler and name, the offscreen platform, user folders of the run's own, and the scripted desktop
// in place of the real one.
#define TESSALY_TEST_MAIN_BODY(TestClass)                                                                              \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                                \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
    testing::UserFolders userFolders;                                                                                  \
    platform::TApplication app(argc, argv);                                                                            \
    platform::TApplication::setApplicationName(QString::fromLatin1(ProductName));                                      \
    testing::ScriptedServices services;                                                                                \
    testing::installScripted(services);                                                                                \
    TestClass test;                                                                                                    \
    return QTest::qExec(&test, argc, argv);

// The entry point of every test executable.
#define TESSALY_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv) {                                                                                  \
        TESSALY_TEST_MAIN_BODY(TestClass)                                                                              \
    }
