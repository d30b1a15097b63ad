#pragma once
#include "platform/platform_components.h"

// Application-support and documents folders; overridable for a portable run.
class DesktopStandardFolders : public StandardFolders {
public:
    QString applicationSupport() const override;
    QString documents() const override;
};
