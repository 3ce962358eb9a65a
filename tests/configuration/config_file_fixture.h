/*
 * Fixture for the configuration-file tests. Each test gets its own temporary folder, and SetUp
 * loads every line of KnownLines into the emulated meter, so reads of the register list get those
 * answers. Helpers build file bytes with CRLF line ends, read and write files in the folder, list
 * its entries, and pick the "S " writes out of the requests with retries folded.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tests/configuration/config_window_fixture.h"

// The configuration window with a folder of the test's own for its files,
// and a meter whose configuration registers hold the known lines below.
class ConfigFileTest : public ConfigWindowTest {
  protected:
    // The meter's answers to the reads of the register list, in list order.
    static inline const std::vector<std::string> KnownLines = {
        "R 22 15",      "R 25 300.0",   "R 26 0.0",     "R 27 0",       "R 28 250",     "R 29 1.5",
        "R 30 1000",    "R 31 1",       "R 32 3.068",   "R 35 14.73",   "R 36 1",       "R 37 60.0",
        "R 38 1",       "R 39 17",      "R 44 500",     "R 52 0",       "R 53 1",       "R 54 2",
        "R 55 3",       "R 56 4",       "R 61 0",       "R 70 2",       "R 71 1",       "R 74 80",
        "R 75 2",       "R 102 350.0",  "R 103 0",      "R 104 -40",    "R 105 -20.5",  "R 107 1",
        "R 121 5",      "R 122 2",      "R 125 1",      "R 142 6",      "R 143 0",      "R 144 1",
        "R 153 0",      "R 158 26",     "R 159 3",      "R 160 2",      "R 161 10",     "R 162 30",
        "R 163 0",      "R 231 99.2",   "R 243 1",      "R 248 0",      "R 249 2",      "R 250 1",
        "R 263 60",     "R 280 0",      "R 281 0",      "R 282 1",      "R 283 0",      "R 300 2.0",
        "R 496 60.5",   "R 497 38.5",   "R 498 1.0",    "R 499 0.0",    "R 500 0.0",    "R 501 0.0",
        "R 502 0.0",    "R 503 0.0",    "R 504 0.0",    "R 505 0.0",    "R 506 0.0",    "R 507 0.0",
        "R 508 0.0",    "R 509 0.0",    "R 510 0.0",    "R 511 0.0",    "R 512 0.0",    "R 513 0.0",
        "R 514 0.0",    "R 515 0.0",    "R 537 0.500",  "R 538 99.950", "R 539 2.000",  "R 540 99.850",
        "R 541 3.500",  "R 542 99.750", "R 543 5.000",  "R 544 99.650", "R 545 6.500",  "R 546 99.550",
        "R 547 8.000",  "R 548 99.450", "R 549 9.500",  "R 550 99.350", "R 551 11.000", "R 552 99.250",
        "R 553 12.500", "R 554 99.150", "R 555 14.000", "R 556 99.050",
    };

    void SetUp() override {
        // The base SetUp runs first, so the known lines set afterwards replace its values for R
        // 496 to R 498.
        ConfigWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        setMeterFrom(KnownLines);
    }

    // Each line "R 22 15" makes register 22 answer "15".
    void setMeterFrom(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            // Looks for the space after the register number, starting at index 2 to pass the one
            // after "R". "R 22 15" gives the key "R 22" and the value "15".
            const auto second = line.find(' ', 2);
            meter.setValue(line.substr(0, second), line.substr(second + 1));
        }
    }

    static QByteArray fileBytes(const std::vector<std::string>& lines) {
        QByteArray bytes;
        // Every line, the last one included, ends with CRLF.
        for (const std::string& line : lines) bytes += QByteArray::fromStdString(line) + "\r\n";
        return bytes;
    }

    // The writes since the last clearRequests(), each retry folded into the sending it repeats.
    std::vector<std::string> foldedWrites() const {
        std::vector<std::string> lines;
        // Keeps only the requests that begin with "S ", the writes.
        for (const std::string& line : Retries::folded(sent()))
            if (line.rfind("S ", 0) == 0) lines.push_back(line);
        return lines;
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    static QByteArray read(const QString& path) {
        QFile file(path);
        // A missing or unreadable file reads as empty bytes, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The file names in the test's folder.
    QStringList folderEntries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    // As a QTemporaryDir, it removes the folder with its contents when the fixture is destroyed.
    QTemporaryDir folder;
};
