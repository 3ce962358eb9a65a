/*
 * Example: version 3.1.7 and caption "Zero check" give the program title followed by " 3.1.7 Zero
 * check".
 */
#include "verification/window_caption.h"

#include "app_version.h"
#include "platform/prompts.h"

QString VerificationWindowCaption(const QString& designCaption) {
    return Prompts::programTitle() +
           QStringLiteral(" %1.%2.%3 ")
               .arg(AppVersion::Major)
               .arg(AppVersion::Minor)
               .arg(AppVersion::Revision) +
           designCaption;
}
