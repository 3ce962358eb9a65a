// Writes the report templates that lie beside the program.
//   kd7m_template_generator --output <folder> [--defaults <kd7m_defaults.ini>]
// The certificate's sheet is protected with the worksheet password of the
// defaults file (section "Access", key "WorksheetPassword").

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

#include "tools/template_generator/report_templates.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Takes a value, shown in the help as "folder".
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Folder of the templates."),
                                    QStringLiteral("folder"));
    const QCommandLineOption defaults(QStringLiteral("defaults"),
                                      QStringLiteral("Defaults file holding the worksheet password."),
                                      QStringLiteral("file"));
    parser.addOption(output);
    parser.addOption(defaults);
    // Handles --help itself and ends the program on unknown options.
    parser.process(app);
    // Usage errors exit with 2, and a failed write exits with 1.
    if (!parser.isSet(output)) {
        std::fprintf(stderr, "kd7m_template_generator: --output is required\n");
        return 2;
    }
    QString password;
    if (parser.isSet(defaults)) {
        const QString path = parser.value(defaults);
        // A named defaults file must exist; a missing file is an error rather than an empty
        // password.
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "kd7m_template_generator: %s does not exist\n", qPrintable(path));
            return 2;
        }
        QSettings settings(path, QSettings::IniFormat);
        // Key WorksheetPassword in INI section [Access]. A missing key gives an empty string.
        password = settings.value(QStringLiteral("Access/WorksheetPassword")).toString();
    }
    // This is only a warning: the templates are still written.
    if (password.isEmpty())
        std::fprintf(stderr,
                     "kd7m_template_generator: no worksheet password; the certificate sheet is "
                     "protected without one\n");
    // Status tests false on failure and carries the message.
    const Spreadsheet::Status written = ReportTemplates::writeTemplates(parser.value(output), password);
    if (!written) {
        std::fprintf(stderr, "kd7m_template_generator: %s\n", qPrintable(written.error()));
        return 1;
    }
    return 0;
}
