#!/usr/bin/env python3
"""The table generator refuses inconsistent definitions with file:line."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', '..', 'tools', 'tablegen', 'tablegen.py')

HEAD = ('table T TTable typed\n'
        '  interface IT {11111111-1111-1111-1111-111111111111}\n'
        '  rules TTRules {22222222-2222-2222-2222-222222222222}\n'
        '  businessrules {33333333-3333-3333-3333-333333333333}\n')


class RefusesInconsistentInput(unittest.TestCase):
    def run_generator(self, text):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'tst.tables')
            with open(path, 'w') as f:
                f.write(text)
            result = subprocess.run([sys.executable, GENERATOR, path, os.path.join(folder, 'out')],
                                    capture_output=True, text=True)
            files = sorted(os.listdir(os.path.join(folder, 'out'))) if result.returncode == 0 else []
            return result.returncode, result.stderr.replace(folder + os.sep, ''), files

    def test_accepts_a_table(self):
        code, err, files = self.run_generator(HEAD + '  field Id autoinc key label="Id # one"  # note\n')
        self.assertEqual(code, 0, err)
        self.assertEqual(files, ['TClient_Intf.cpp', 'TClient_Intf.h', 'tst.cpp', 'tst.h'])

    def test_accepts_a_server_unit_and_a_blob(self):
        code, err, files = self.run_generator(HEAD + '  server TS {44444444-4444-4444-4444-444444444444}\n'
                                              '  field Id integer\n  field Data blob\n')
        self.assertEqual(code, 0, err)
        self.assertEqual(files, ['TClient_Intf.cpp', 'TClient_Intf.h', 'TServer_Intf.cpp', 'TServer_Intf.h',
                                 'tst.cpp', 'tst.h'])

    def test_cases(self):
        cases = [
            (HEAD + '  field A int\n', 'tst.tables:5: unknown type "int"'),
            (HEAD + '  field A string\n', 'tst.tables:5: a string takes its size'),
            (HEAD + '  field A integer(4)\n', 'tst.tables:5: a string takes its size'),
            (HEAD + '  field A integer\n  field a string(5)\n', 'tst.tables:6: field "a" declared twice'),
            (HEAD + '  field A integer shwon\n', 'tst.tables:5: unknown option "shwon"'),
            (HEAD + '  field A integer width=x\n', 'tst.tables:5: width takes a number'),
            (HEAD + '  field RecID integer\n', 'tst.tables:5: "RecID" is the record id'),
            (HEAD.replace(' typed', '') + '  server TS {44444444-4444-4444-4444-444444444444}\n  field A integer\n',
             'tst.tables:5: a server unit needs the typed table'),
            (HEAD + '  server TS {22222222-2222-2222-2222-222222222222}\n  field A integer\n',
             'server rules id {22222222-2222-2222-2222-222222222222} of "T" is also'),
            (HEAD + '  index I A;B\n  field A integer\n', 'tst.tables:5: index "I" names the unknown field "B"'),
            (HEAD, 'tst.tables:1: table "T" has no fields'),
            ('table T TTable\n  interface IT {11111111-1111-1111-1111-111111111111}\n  field A integer\n',
             'tst.tables:1: table "T" has no rules line'),
            ('table T TTable\n  interface IT {1111}\n', 'tst.tables:2: expected "interface <Name> {GUID}"'),
            ('  field A integer\n', 'tst.tables:1: member line outside a table'),
            (HEAD + '  field A integer\n' + HEAD.replace('TTable', 'UTable'), 'tst.tables:6: table "T" declared twice'),
            (HEAD + '  field A integer\n' + HEAD.replace('table T ', 'table U ').replace('TTRules', 'TURules')
             .replace('IT ', 'IU ').replace('TTable', 'UTable') + '  field A integer\n', 'interface id {11111111-1111-1111-1111-111111111111} of "U" is also'),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                code, err, _ = self.run_generator(text)
                self.assertEqual(code, 1, err)
                self.assertIn(message, err)


if __name__ == '__main__':
    unittest.main()
