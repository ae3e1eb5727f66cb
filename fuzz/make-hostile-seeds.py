#!/usr/bin/env python3
"""Writes the hostile-file seeds of the fuzz targets: inputs far larger than
the fuzzers make on their own (keys and elements nested hundreds of
thousands deep, tens of thousands of names in one key, counts that claim
more than the input holds, elements of 100,000 attributes, namespace
declarations and names at and past their limits). They are generated, not
committed.

    fuzz/make-hostile-seeds.py build-fuzz/hostile

writes one folder per target (regfile, xmldocument, xmltree, soapmessage,
envelope, binmessage, httprequest); pass a folder to its target after the corpus folder, as with
fuzz/seeds. Big seeds raise libFuzzer's -max_len to their size.
"""
import os
import struct
import sys

DEEP = 300_000
MANY = 20_000
REG_HEADER = b"Windows Registry Editor Version 5.00\r\n\r\n"


def reg(body):
    return REG_HEADER + body


def deep_key(levels, name=b"a"):
    return reg(b"[HKEY_CURRENT_USER" + (b"\\" + name) * levels + b"]\r\n\"v\"=dword:00000001\r\n")


def xml_deep(levels):
    return b"<a>" * levels + b"</a>" * levels


def split_text(pieces, separator):
    """One text of 160,000 characters split into pieces by the separator."""
    piece = b"a" * (160_000 // pieces)
    return b"<QBXML><Name>" + separator.join([piece] * pieces) + b"</Name></QBXML>"


def soap(body):
    return (b'<?xml version="1.0" encoding="utf-8"?>'
            b'<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"'
            b' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            b'<SOAP-ENV:Body><ns:OpResponse xmlns:ns="urn:L-S">' + body
            + b'</ns:OpResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>')


def soap_node(levels):
    return (b"<Value>" + b"<Name>n</Name><Children><item>" * levels + b"<Name>leaf</Name>"
            + b"</item></Children>" * levels + b"</Value>")


def attributes(count, prefix=b"a"):
    return b"".join(b" %s%d=''" % (prefix, i) for i in range(count))


def namespaces_in_scope(levels, per_level, leaves):
    """Elements nested `levels` deep, each declaring `per_level` prefixes,
    around leaves of 250 attributes under the outermost prefix."""
    opening = b"".join(b"<e" + b"".join(b' xmlns:p%d_%d="urn:%d:%d"' % (l, k, l, k) for k in range(per_level)) + b">"
                       for l in range(levels))
    leaf = b"<p0_0:leaf" + attributes(250, b"p0_0:a") + b"/>"
    return opening + leaf * leaves + b"</e>" * levels


def long_namespace_names(length, leaves):
    """250 namespace names of `length` characters that differ only at their
    end, around leaves of one attribute of the same name under each."""
    names = [b"urn:" + b"n" * (length - 4 - len(b"%d" % k)) + b"%d" % k for k in range(250)]
    declarations = b"".join(b' xmlns:p%d="%s"' % (k, name) for k, name in enumerate(names))
    leaf = b"<leaf" + b"".join(b" p%d:a=''" % k for k in range(250)) + b"/>"
    return b"<e" + declarations + b">" + leaf * leaves + b"</e>"


def wire_str(data):
    return struct.pack("<i", len(data)) + data


def wire_struct(name):
    return b"\x01" + wire_str(name)


SEEDS = {
    "regfile": {
        "deep-300000": deep_key(DEEP),
        "deep-at-limit": deep_key(512),
        "deep-past-limit": deep_key(513),
        "long-names": deep_key(8, b"n" * 300),
        "many-values": reg(b"[HKEY_CURRENT_USER\\Software\\Many]\r\n"
                           + b"".join(b'"Value%d"=dword:%08x\r\n' % (i, i) for i in range(MANY))),
        "many-keys": reg(b"".join(b"[HKEY_CURRENT_USER\\Software\\K%d]\r\n" % i for i in range(MANY))),
        "many-deletions": reg(b"".join(b"[HKEY_CURRENT_USER\\K%d]\r\n[-HKEY_CURRENT_USER\\K%d]\r\n" % (i, i // 2)
                                       for i in range(MANY))),
        "long-hex": reg(b'[HKEY_CURRENT_USER\\A]\r\n"b"=hex:' + b"00,\\\r\n  " * MANY + b"00\r\n"),
    },
    "xmldocument": {
        "deep-300000": xml_deep(DEEP),
        "deep-at-limit": xml_deep(256),
        "deep-past-limit": xml_deep(257),
        "many-children": b"<r>" + b"<c a='1'/>" * MANY + b"</r>",
        "many-attributes": b"<r " + b" ".join(b"a%d='%d'" % (i, i) for i in range(MANY)) + b"/>",
        "entities": b'<!DOCTYPE r [<!ENTITY e "xxxxxxxxxx"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">]>'
                    b'<r a="&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;"/>',
    },
    "xmltree": {
        "split-by-comments": split_text(MANY, b"<!---->"),
        "split-by-cdata": split_text(MANY, b"<![CDATA[c]]>"),
        "split-by-pis": split_text(MANY, b"<?p?>"),
        "deep-300000": xml_deep(DEEP),
        "deep-past-limit": xml_deep(65),
        "many-children": b"<r>" + b"<c a='1'>t</c>" * MANY + b"</r>",
        "many-attributes": b"<r " + b" ".join(b"a%d='%d'" % (i, i) for i in range(MANY)) + b"/>",
        "namespaces-at-limit": namespaces_in_scope(63, 4, 40),
        "namespaces-past-limit": namespaces_in_scope(63, 256, 1),
        "long-namespace-names": long_namespace_names(256, 40),
    },
    "soapmessage": {
        # The first byte picks the type read from the body (ContractValues.h).
        "deep-elements": b"\x02" + soap(b"<Value>" + xml_deep(DEEP) + b"</Value>"),
        "node-at-limit": b"\x02" + soap(soap_node(90)),
        "node-past-limit": b"\x02" + soap(soap_node(120)),
        "many-items": b"\x04" + soap(b"<Value>" + b"<item>t</item>" * MANY + b"</Value>"),
        "many-nodes": b"\x06" + soap(b"<Value>" + b"<item><Name>n</Name></item>" * MANY + b"</Value>"),
        "many-attributes": b"\x02" + soap(b"<Value" + attributes(100_000) + b"/>"),
        # The same with "<", "=" and ">" in UTF-7, where the bytes show none.
        "many-attributes-utf7": b'\x02<?xml version="1.0" encoding="UTF-7"?>'
            + soap(b"<Value" + attributes(100_000) + b"/>").split(b"?>", 1)[1]
            .replace(b"<", b"+ADw-").replace(b"=", b"+AD0-").replace(b">", b"+AD4-"),
        "namespaces-past-limit": b"\x02" + soap(namespaces_in_scope(16, 20, 1)),
        "long-namespace-names": b"\x02" + soap(long_namespace_names(256, 40)),
    },
    "envelope": {
        "nested-markers": b"ROENV\x03AES\x10\x00\x00\x00" * 1000 + b"\x00" * 16,
        "claims-4GB": b"ROENV\x03AES\xff\xff\xff\xff" + b"\x00" * 32,
        "unknown-marker": b"ROENV\x05OTHER\x01\x00\x00\x00x",
        "plain": b"RO107" + b"\x00" * 40,
    },
    "binmessage": {
        # Mode byte 2: a bare tstNode body; each level opens a node holding one child.
        "deep-nodes": b"\x02" + (wire_struct(b"tstNode") + b"\x01" + struct.pack("<i", 1)) * 50_000,
        # Mode byte 4: a string array that claims two billion items.
        "huge-count": b"\x04" + wire_struct(b"kxStringArray") + struct.pack("<i", 0x7FFFFFFF) + wire_str(b"x"),
        "many-strings": b"\x04" + wire_struct(b"kxStringArray") + struct.pack("<i", MANY)
                        + wire_str(b"t") * MANY,
    },
    "httprequest": {
        # Request heads of the size a peer may send within a connection's memory.
        "long-range": b"GET /updates/Setup.bin HTTP/1.1\nRange: bytes=0-0" + b",0-0" * 6_000 + b"\n",
        "long-document": b"GET /Documents/Product/" + b"a" * 40_000 + b" HTTP/1.1\n",
        "long-post": b"POST /" + b"b" * 40_000 + b" HTTP/1.1\nContent-Length: 1\n",
        "long-picture": b"GET /smileys/" + b"s" * 40_000 + b".png HTTP/1.1\nRange: bytes=" + b"1" * 30_000 + b"-\n",
        "long-header": b"GET /client_homes/2/korv/" + b"c" * 30_000 + b" HTTP/1.1\nX: " + b"x" * 30_000 + b"\n",
    },
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for target, seeds in SEEDS.items():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
