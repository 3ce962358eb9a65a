#include "link/app_version_text.h"

#include "app_version.h"
#include "platform/prompts.h"

namespace Globals {

QString GetAppVersionText() {
    return Prompts::programTitle() + " Version " + QString::number(AppVersion::Major) + "." +
           QString::number(AppVersion::Minor) + QString::number(AppVersion::Revision);
}

}  // namespace Globals
