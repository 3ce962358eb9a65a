// The main of every test program: a real QApplication (offscreen unless the
// environment names another platform) around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "tests/support/unexpected_prompts.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Tests write only below temporary folders.
    qputenv("HOME", qgetenv("KD7M_TEST_HOME").isEmpty() ? QByteArray("/tmp/kd7m-test-home")
                                                        : qgetenv("KD7M_TEST_HOME"));
    QApplication app(argc, argv);
    // No test waits for a person: a prompt that a test did not script fails it.
    UnexpectedPrompts unexpected;
    Prompts::setResponder(&unexpected);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
