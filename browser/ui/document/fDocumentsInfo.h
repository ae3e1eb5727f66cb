#pragma once

#include "fDocumentsBase.h"

namespace korv {

class TInfoSheetFrame;

// The Documents tab of the vehicle information page: the documents
// delivered for the current vehicle; a category row opens its node in the
// vehicle category tree.
class TDocumentsInfoFrame : public TDocumentsBase {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDocumentsInfoFrame(QWidget *owner);

    // The information page's sheet holding a new frame.
    static TInfoSheetFrame *CreateSheet(QWidget *parent);

protected:
    void OpenCategory(TkxDocumentCategory *category) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace korv
