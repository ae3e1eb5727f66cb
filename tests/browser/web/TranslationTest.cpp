// The translation panel against the test translation service over HTTP.

#include "EventHTTPServer.h"
#include "TranslationService.h"
#include "fTranslate.h"
#include "uTranslation.h"

#include <QComboBox>
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <thread>

namespace korv {
namespace {

// The service and its HTTP server are shared by the whole suite, while each test gets a new frame.
// History and language choices therefore start afresh, but the service's record of the last
// request carries over until the next translation.
class TranslatePanel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_service = new testsvc::TTranslationService;
        testsvc::THTTPRoutes routes;
        s_service->Install(routes);
        s_http = new testsvc::TEventHTTPServer(std::move(routes), {}, 1024 * 1024);
        // Port 0 lets the system pick a free port, which Host() then puts into the service
        // address.
        s_port = s_http->Start("127.0.0.1", 0);
    }
    static void TearDownTestSuite()
    {
        // The server goes first, because its routes were installed by the service and may still
        // call it.
        delete s_http;
        delete s_service;
    }
    static QString Host() { return QStringLiteral("127.0.0.1:%1").arg(s_port); }
    void SetUp() override { m_frame.SetServiceHost(Host()); }

    // Takes the same path as a user typing a phrase and starting the action. The action finishes
    // before it returns, so the answer can be read at once.
    QString Translate(const QString &phrase)
    {
        m_frame.TextComboBox()->setEditText(phrase);
        m_frame.TranslateActionExecute();
        return m_frame.ResultMemo()->toPlainText();
    }
    QString SentPhrase() const
    {
        const QString request = QString::fromUtf8(s_service->LastRequest());
        // 12 is the length of "<sourcedata>". The text is returned as it stands in the XML,
        // without decoding entities.
        const qsizetype start = request.indexOf("<sourcedata>") + 12;
        return request.mid(start, request.indexOf("</sourcedata>") - start);
    }

    static testsvc::TEventHTTPServer *s_http;
    static int s_port;
    static testsvc::TTranslationService *s_service;
    TTranslateFrame m_frame;
};

testsvc::TEventHTTPServer *TranslatePanel::s_http = nullptr;
int TranslatePanel::s_port = 0;
testsvc::TTranslationService *TranslatePanel::s_service = nullptr;

TEST_F(TranslatePanel, SendsTheDocumentLiteralRequest)
{
    EXPECT_EQ(Translate("ground wire"), "cable de tierra");
    const QString ns = "http://" + Host() + "/Translation/";
    // The SOAP action is sent inside quotation marks, and its namespace contains the host and port
    // in use.
    EXPECT_EQ(s_service->LastSoapAction(), ("\"" + ns + "BabelFish\"").toUtf8());
    EXPECT_TRUE(s_service->LastContentType().startsWith("text/xml")) << s_service->LastContentType().constData();
    const QString request = QString::fromUtf8(s_service->LastRequest());
    // The operation element in the target namespace, its two children in
    // order, plain strings without types.
    EXPECT_TRUE(request.contains("<BabelFish xmlns=\"" + ns + "\"><translationmode>en_es</translationmode>"
                                 "<sourcedata>ground wire</sourcedata></BabelFish>"))
        << request.toStdString();
    EXPECT_FALSE(request.contains("xsi:type"));
    EXPECT_FALSE(request.contains("urn:"));
}

// A known abbreviation is spelled out when it is the whole phrase, as "(ac)" or "(Rev)". Inside a
// longer phrase, symbols are only set apart: each gets a space on both sides and the end is
// trimmed, so "12V (+)" becomes "12V  (  +  )" with double spaces.
TEST_F(TranslatePanel, PreparesThePhrase)
{
    EXPECT_EQ(Translate("(ac)"), "Corriente alterna");
    EXPECT_EQ(SentPhrase(), "Alternating current");
    EXPECT_EQ(Translate("(+)"), "Positivo");
    Translate("12V (+)");
    EXPECT_EQ(SentPhrase(), PrepareTranslationPhrase("12V (+)"));
    EXPECT_EQ(PrepareTranslationPhrase("12V (+)"), "12V  (  +  )");
    EXPECT_EQ(PrepareTranslationPhrase("(Rev)"), "Reverse current");
    EXPECT_EQ(PrepareTranslationPhrase("(-)"), "Negative");
    EXPECT_EQ(PrepareTranslationPhrase("wire (+)"), "wire  (  +  )");
    // Letters of every alphabet stay letters and nothing is dropped.
    EXPECT_EQ(PrepareTranslationPhrase("Zündung"), "Zündung");
    EXPECT_EQ(PrepareTranslationPhrase("провод"), "провод");
}

TEST_F(TranslatePanel, AccentedTextArrivesIntact)
{
    m_frame.FromComboBox()->setCurrentIndex(m_frame.FromComboBox()->findText("French"));
    EXPECT_EQ(Translate("déjà vu"), "already seen");
    EXPECT_EQ(SentPhrase(), "déjà vu");
    // English has to be chosen as the source first, since French is not among the targets while it
    // is the source itself.
    m_frame.FromComboBox()->setCurrentIndex(m_frame.FromComboBox()->findText("English"));
    m_frame.ToComboBox()->setCurrentIndex(m_frame.ToComboBox()->findText("French"));
    EXPECT_EQ(Translate("ground wire"), "câble de masse");
}

TEST_F(TranslatePanel, LanguageChoices)
{
    QComboBox *from = m_frame.FromComboBox();
    QComboBox *to = m_frame.ToComboBox();
    EXPECT_EQ(from->currentText(), "English");
    EXPECT_EQ(to->currentText(), "Spanish");
    EXPECT_EQ(to->count(), 5);
    // Changing the source rebuilds the target list: French leaves two targets and selects the
    // first, and going back to English selects Spanish again.
    from->setCurrentIndex(from->findText("French"));
    EXPECT_EQ(to->count(), 2);
    EXPECT_EQ(to->itemText(0), "English");
    EXPECT_EQ(to->itemText(1), "German");
    EXPECT_EQ(to->currentText(), "English");
    EXPECT_EQ(m_frame.FromLabel()->text(), "From French to English:");
    from->setCurrentIndex(from->findText("English"));
    EXPECT_EQ(to->currentText(), "Spanish");
    m_frame.LanguageExpandButton()->setChecked(true);
    EXPECT_EQ(m_frame.FromLabel()->text(), "From:");
}

TEST_F(TranslatePanel, CleansTheAnswer)
{
    EXPECT_EQ(Translate("ignition"), "encendido (ignición)");
    // This failure arrives as an answer and is shown as text, whereas the "FAULT" phrase makes the
    // action throw.
    EXPECT_EQ(Translate("BROKEN"), "There was an error translating the selected text");
    // The service's own failure still enters the history.
    EXPECT_EQ(m_frame.History().first(), "BROKEN");
}

TEST_F(TranslatePanel, PunctuationClosingAWordStaysClosed)
{
    // The service echoes phrases it does not know, symbols set apart.
    EXPECT_EQ(Translate("Where is the fuse?"), "[en_es] Where is the fuse?");
    // A space before punctuation is removed only where the typed phrase had the mark closed up to
    // the end of a word. The French question keeps its space because it was typed with one, "12 .
    // 5" stays because the typed point stands inside a number, and in "A & B ?" only the question
    // mark moves.
    const struct {
        const char *answer, *typed, *shown;
    } cases[] = {
        {"¿Dónde está el fusible ?", "Where is the fuse?", "¿Dónde está el fusible?"},
        {"Quitar el cable , luego el fusible !", "Remove the wire, then the fuse!",
         "Quitar el cable, luego el fusible!"},
        {"Où est le fusible ?", "Où est le fusible ?", "Où est le fusible ?"},
        {"12 . 5 V", "12.5 V", "12 . 5 V"},
        {"A & B ?", "A&B?", "A & B?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloseUpTypedPunctuation(QString::fromUtf8(c.answer), QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.shown))
            << c.typed;
}

TEST_F(TranslatePanel, HistoryOfTenWithoutDuplicates)
{
    // Eleven phrases overflow the history by one, so "phrase 1" drops out and "phrase 2" is the
    // oldest left.
    for (int i = 1; i <= 11; ++i)
        Translate(QStringLiteral("phrase %1").arg(i));
    QStringList history = m_frame.History();
    ASSERT_EQ(history.size(), 10);
    EXPECT_EQ(history.first(), "phrase 11");
    EXPECT_EQ(history.last(), "phrase 2");
    // Matching ignores case: the old entry is replaced by the new spelling at the front, and the
    // size stays ten.
    Translate("PHRASE 5");
    history = m_frame.History();
    EXPECT_EQ(history.size(), 10);
    EXPECT_EQ(history.first(), "PHRASE 5");
    EXPECT_EQ(std::count_if(history.cbegin(), history.cend(),
                            [](const QString &entry) { return entry.compare("phrase 5", Qt::CaseInsensitive) == 0; }),
              1);
}

// The first translation gives the panel an answer and a history entry to lose. When the next one
// throws, both must be exactly as before, so neither may be changed until the call has succeeded.
TEST_F(TranslatePanel, FaultLeavesAnswerAndHistory)
{
    Translate("ground wire");
    const QStringList history = m_frame.History();
    m_frame.TextComboBox()->setEditText("FAULT");
    EXPECT_ANY_THROW(m_frame.TranslateActionExecute());
    EXPECT_EQ(m_frame.ResultMemo()->toPlainText(), "cable de tierra");
    EXPECT_EQ(m_frame.History(), history);
}

TEST_F(TranslatePanel, ActionNeedsAPhrase)
{
    m_frame.TextComboBox()->setEditText("   ");
    EXPECT_FALSE(m_frame.TranslateAction()->isEnabled());
    // TranslateText is called directly, without the disabled action in between, so it has to
    // ignore a blank phrase by itself.
    m_frame.TranslateText("  ");
    EXPECT_TRUE(m_frame.ResultMemo()->toPlainText().isEmpty());
    m_frame.TranslateText("ground wire");
    EXPECT_EQ(m_frame.ResultMemo()->toPlainText(), "cable de tierra");
}

TEST(TranslationHistory, DisclaimerToggles)
{
    TTranslateFrame frame;
    // The frame is never shown, so isVisible would be false throughout; isVisibleTo tells whether
    // the panel would appear along with the frame.
    EXPECT_FALSE(frame.DisclaimerPanel()->isVisibleTo(&frame));
    frame.DisclaimerExpandButton()->setChecked(true);
    EXPECT_TRUE(frame.DisclaimerPanel()->isVisibleTo(&frame));
}

} // namespace
} // namespace korv
