#pragma once

#include <QFrame>

class QLabel;

namespace korv {

class TkxManufacturer;

// A manufacturer's contact card (ManuBorderPanel): logo, name, address,
// region, phone and fax, website and e-mail, laid out by
// ArrangeManufacturerCard. The website and e-mail open through the desktop
// when clicked, as web and mail links only.
class TManufacturerCard : public QFrame {
    Q_OBJECT

public:
    explicit TManufacturerCard(QWidget *parent = nullptr);

    void Fill(const TkxManufacturer &manufacturer);
    // The name panel's height plus the logo's plus 48.
    int MinimumCardHeight() const;
    void UpdateAppearance();

    QLabel *ManufacturerLabel() const { return m_manufacturer; }
    QLabel *WebsiteLabel() const { return m_website; }
    QLabel *EmailLabel() const { return m_email; }

    void WebsiteLabelClick();
    void EmailLabelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *AddLabel(const QString &name, int left, int top, int width);

    QFrame *m_inner;
    QLabel *m_image;
    QFrame *m_namePanel;
    QLabel *m_manufacturer;
    QLabel *m_address1;
    QLabel *m_address2;
    QLabel *m_region;
    QLabel *m_phone;
    QLabel *m_fax;
    QLabel *m_website;
    QLabel *m_email;
};

// Hands a server's web text (a bare host gets "http://") or e-mail address
// (as the address of a mailto link) to the desktop; anything but a web or
// mail link is refused with a message naming it; when no program takes a
// sound link, a message shows its address. False when not opened.
bool OpenWebText(const QString &text, QWidget *parent = nullptr);
bool OpenMailText(const QString &address, QWidget *parent = nullptr);

} // namespace korv
