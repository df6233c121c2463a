#pragma once

#include <QString>

// What a failed download tells the user: one sentence, and the help entry that explains the case.
struct DownloadErrorInfo
{
    QString message;
    QString faqAnchor; // empty when no help entry applies
};
