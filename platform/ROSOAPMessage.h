#pragma once

// The SOAP message: SOAP 1.1, RPC style. Each parameter or field is an
// element named after it; structures write their fields in strict order
// (inherited levels first). The client id travels in a ROClientIDHeader, a
// fault as a standard Fault whose detail names the exception class.
//
// Request body:  <ns:Operation xmlns:ns="urn:<library>-<interface>">params</...>
// Response body: <ns:OperationResponse ...>Result, out-parameters</...>
// Fault body:    <SOAP-ENV:Fault><faultcode/><faultstring/>
//                  <detail><ExceptionClass/>fields</detail></SOAP-ENV:Fault>
// Values: integers and doubles in XML Schema notation ("INF", "NaN"),
// Booleans "true"/"false", currency as a decimal with four places, dates as
// xsd:dateTime with milliseconds (local time, no zone), GUIDs in braces,
// enums by wire name, blocks of bytes in base64, none as xsi:nil="true",
// array items as child elements named by item kind or class.

#include "ROMessage.h"
#include "ROSerializer.h"

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <memory>
#include <vector>

namespace korv {

enum TROSOAPSerializationOption {
    xsoSendUntyped = 0x1,                 // no xsi:type attributes
    xsoStrictStructureFieldOrder = 0x2,   // inherited fields first, by level
};
Q_DECLARE_FLAGS(TROSOAPSerializationOptions, TROSOAPSerializationOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TROSOAPSerializationOptions)

namespace soap_detail {
struct Node;
}

// Writer and reader of SOAP bodies.
class TROSOAPSerializer : public TROSerializer {
public:
    // Nesting of elements in a message read, beyond which it is refused.
    static constexpr int MaxNestingDepth = 200;

    TROSOAPSerializer();
    ~TROSOAPSerializer() override;

    TROSOAPSerializationOptions Options() const { return m_options; }
    void SetOptions(TROSOAPSerializationOptions options) { m_options = options; }

    // Writing: values go into a buffer of elements; the message puts it
    // inside its envelope.
    void ClearWriteBuffer() { m_out.clear(); }
    const QByteArray &Written() const { return m_out; }
    void WriteRawElement(const char *name, const QString &text);
    void AppendMarkup(QByteArrayView markup) { m_out.append(markup.data(), markup.size()); }

    // Reading: the element whose children the values are read from.
    void SetReadContext(std::shared_ptr<const soap_detail::Node> document,
                        const soap_detail::Node *element);
    void ClearReadContext();

    bool StrictOrder() const override { return m_options.testFlag(xsoStrictStructureFieldOrder); }
    void ClassMarker(const TROClassInfo &) override {}

    void WriteInteger(QStringView name, qint32 value, int index = -1) override;
    void WriteInt64(QStringView name, qint64 value, int index = -1) override;
    void WriteBoolean(QStringView name, bool value, int index = -1) override;
    void WriteDouble(QStringView name, double value, int index = -1) override;
    void WriteCurrency(QStringView name, TROCurrency value, int index = -1) override;
    void WriteDateTime(QStringView name, TDateTime value, int index = -1) override;
    void WriteAnsiString(QStringView name, const QString &value, int index = -1) override;
    void WriteUtf8String(QStringView name, const QString &value, int index = -1) override;
    void WriteWideString(QStringView name, const QString &value, int index = -1) override;
    void WriteGuid(QStringView name, const QUuid &value, int index = -1) override;
    void WriteEnumerated(QStringView name, const TROEnumInfo &type, qint32 ordinal,
                         int index = -1) override;
    void WriteStruct(QStringView name, TROComplexType *value, const TROClassInfo &declared,
                     int index = -1) override;
    void WriteArray(QStringView name, TROArray *value, const TROClassInfo &declared,
                    int index = -1) override;
    void WriteBinary(QStringView name, TROBinaryMemoryStream *value, int index = -1) override;

    void ReadInteger(QStringView name, qint32 &value, int index = -1) override;
    void ReadInt64(QStringView name, qint64 &value, int index = -1) override;
    void ReadBoolean(QStringView name, bool &value, int index = -1) override;
    void ReadDouble(QStringView name, double &value, int index = -1) override;
    void ReadCurrency(QStringView name, TROCurrency &value, int index = -1) override;
    void ReadDateTime(QStringView name, TDateTime &value, int index = -1) override;
    void ReadAnsiString(QStringView name, QString &value, int index = -1) override;
    void ReadUtf8String(QStringView name, QString &value, int index = -1) override;
    void ReadWideString(QStringView name, QString &value, int index = -1) override;
    void ReadGuid(QStringView name, QUuid &value, int index = -1) override;
    void ReadEnumerated(QStringView name, const TROEnumInfo &type, qint32 &ordinal,
                        int index = -1) override;
    TROComplexType *ReadStruct(QStringView name, const TROClassInfo &declared,
                               TROComplexType *current, int index = -1) override;
    TROArray *ReadArray(QStringView name, const TROClassInfo &declared, TROArray *current,
                        int index = -1) override;
    TROBinaryMemoryStream *ReadBinary(QStringView name, TROBinaryMemoryStream *current,
                                      int index = -1) override;

private:
    struct Context {
        const soap_detail::Node *Element;
        size_t Cursor;
    };
    void WriteSimple(QStringView name, const char *xsdType, QByteArrayView text);
    void OpenElement(QStringView name, const char *type, QLatin1StringView typeName = {});
    void CloseElement(QStringView name);
    void WriteNil(QStringView name);
    // The child element holding a value: by position inside an array, else by
    // name (the next one of that name). nullptr when the message has none.
    const soap_detail::Node *Find(QStringView name, int index);
    // The text of a value element, or nullptr when absent or nil.
    const QString *ValueText(QStringView name, int index);
    [[noreturn]] void ThrowInvalid(QStringView name, const QString &text) const;

    TROSOAPSerializationOptions m_options = xsoStrictStructureFieldOrder;
    QByteArray m_out;
    std::shared_ptr<const soap_detail::Node> m_document;
    std::vector<Context> m_context;
};

// What reading one SOAP message may build: its elements, and the bytes of
// its element tree (each element with its names and text). A message past
// either is refused as soon as it gets there, before its tree grows on.
// The tree of a message of small elements costs many times its size.
struct TROSOAPReadLimits {
    qint64 MaxElements = 1000 * 1000;
    qint64 MaxTreeBytes = qint64(256) * 1024 * 1024;
};

class TROSOAPMessage : public TROMessage {
public:
    TROSOAPMessage();
    ~TROSOAPMessage() override;

    const TROSOAPReadLimits &ReadLimits() const { return m_readLimits; }
    void SetReadLimits(const TROSOAPReadLimits &limits) { m_readLimits = limits; }

    TROSOAPSerializationOptions SerializationOptions() const { return m_serializer.Options(); }
    void SetSerializationOptions(TROSOAPSerializationOptions options) { m_serializer.SetOptions(options); }

    // Also sets the SOAPAction header on an HTTP channel: the attribute
    // "Action", quoted (an empty quoted string without it).
    //
    // With the attribute "Style" "document" the body is document/literal:
    // the operation element is named by "SOAPInputNameOverride" (a request)
    // or "SOAPOutputNameOverride" (a response) when set, and it and its
    // children are in the namespace "TargetNamespace".
    void SetAttributes(TROTransportChannel *channel, const QStringList &names,
                       const QStringList &values) override;

    void InitializeRequestMessage(TROTransportChannel *channel, const QString &libraryName,
                                  const QString &interfaceName,
                                  const QString &messageName) override;
    void InitializeResponseMessage(TROTransportChannel *channel, const QString &libraryName,
                                   const QString &interfaceName,
                                   const QString &messageName) override;
    void InitializeEventMessage(TROTransportChannel *channel, const QString &libraryName,
                                const QString &interfaceName,
                                const QString &messageName) override;
    void WriteException(const std::exception &error) override;
    void FreeStream() override;

    TROSerializer &Serializer() override { return m_serializer; }

    // The library name of the message last read (from its namespace).
    const QString &LibraryName() const { return m_libraryName; }
    // The namespace of the operation element last read.
    const QString &Namespace() const { return m_namespace; }
    // True when the stream starts like an XML document (after a byte-order
    // mark and white space).
    static bool IsSOAPMessage(QByteArrayView stream);

protected:
    QByteArray DoWriteToStream() override;
    void DoReadFromStream(const QByteArray &stream) override;
    MessageStartTest IsMessageStart() const override;

private:
    void Start(const QString &libraryName, const QString &interfaceName, const QString &elementName);
    bool DocumentStyle() const;

    TROSOAPSerializer m_serializer;
    TROSOAPReadLimits m_readLimits;
    bool m_fault = false;
    bool m_response = false;
    QString m_libraryName;
    QString m_namespace;
    QString m_elementName;
};

} // namespace korv
