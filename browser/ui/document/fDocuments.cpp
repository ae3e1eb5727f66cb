/*
 * Sets up the document page for the whole library: only its object name, layout keys and
 * navigation group are given here.
 */
#include "fDocuments.h"

namespace korv {

TDocumentsPage::TDocumentsPage(QWidget *owner) : TDocumentsBase(owner)
{
    setObjectName(QStringLiteral("DocumentsPage"));
    SetGridLayout(QStringLiteral("Documents"), QStringLiteral("document"),
                  QStringLiteral("{7BC2C9CC-EC54-49C1-8DB5-1ABD9B3A2EB3}"), QStringLiteral("DocumentsViewRevision"));
    SetNavigationGroup(QStringLiteral("DocumentsGroup"));
}

} // namespace korv
