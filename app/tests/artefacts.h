// Pictures and files the tests keep for people to look at: in
// $LINVALE_TEST_ARTEFACTS when it is set, else in "test-artefacts" in the
// test's working folder.
#pragma once

#include <QDir>
#include <QString>

namespace linvale::app::test {

inline QString artefactFolder() {
    return qEnvironmentVariableIsSet("LINVALE_TEST_ARTEFACTS")
               ? qEnvironmentVariable("LINVALE_TEST_ARTEFACTS")
               : QDir::current().filePath(QStringLiteral("test-artefacts"));
}

}  // namespace linvale::app::test
