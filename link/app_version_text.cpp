/*
 * Builds the version texts shown in the about text and in window captions, both from AppVersion.
 */
#include "link/app_version_text.h"

#include "app_version.h"
#include "platform/prompts.h"

namespace Globals {

QString GetAppVersionText() {
    // The revision follows the minor with no separator, so 2.4.1 reads "2.41".
    return Prompts::programTitle() + " Version " + QString::number(AppVersion::Major) + "." +
           QString::number(AppVersion::Minor) + QString::number(AppVersion::Revision);
}

// Version 2.4.1 and caption "Setup" give the title, then " 2.4.1 Setup".
QString WindowCaption(const QString& designCaption) {
    return Prompts::programTitle() +
           QStringLiteral(" %1.%2.%3 ")
               .arg(AppVersion::Major)
               .arg(AppVersion::Minor)
               .arg(AppVersion::Revision) +
           designCaption;
}

}  // namespace Globals
