#!/usr/bin/env python3
"""The contract generator refuses inconsistent definitions with file:line."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', '..', 'tools', 'contractgen', 'contractgen.py')


class RefusesInconsistentInput(unittest.TestCase):
    def run_generator(self, text, extra=None):
        with tempfile.TemporaryDirectory() as folder:
            for name, content in (extra or {}).items():
                with open(os.path.join(folder, name), 'w') as f:
                    f.write(content)
            path = os.path.join(folder, 'tst.contract')
            with open(path, 'w') as f:
                f.write(text)
            result = subprocess.run([sys.executable, GENERATOR, path, os.path.join(folder, 'out')],
                                    capture_output=True, text=True)
            return result.returncode, result.stderr.replace(folder + os.sep, ''), \
                sorted(os.listdir(os.path.join(folder, 'out'))) if result.returncode == 0 else []

    def assertRefused(self, text, message, extra=None):
        code, err, _ = self.run_generator(text, extra)
        self.assertEqual(code, 1, err)
        self.assertIn(message, err)

    def test_cases(self):
        cases = [
            ('struct A\n  X kxNope\n', 'tst.contract:2: unknown type "kxNope"'),
            ('struct A : B\n  X Integer\n', 'tst.contract:1: parent "B" of "A" is not declared'),
            ('struct A\n  X Integer\nstruct a\n  Y Integer\n',
             'tst.contract:3: duplicate name "a" (first declared at line 1)'),
            ('struct A\n  Name String\nstruct B : A\n  NAME String\n',
             'tst.contract:4: field "NAME" repeats "Name" of the same class chain (line 2)'),
            ('struct A\n  X Integer\n  X Integer\n', 'tst.contract:3: field "X" repeats "X"'),
            ('struct A : B\nstruct B : A\n', 'descends from itself'),
            ('struct A\n  X Integer\nstruct B\n  Y a\n', 'tst.contract:4: type "a" is spelled "A" where it is declared'),
            ('array AA of Nope\n', 'tst.contract:1: unknown type "Nope"'),
            ('enum E\n  e1 e2\nenum F\n  e2\n', 'tst.contract:4: enum value "e2" is declared twice'),
            ('exception X : Y\n', 'tst.contract:1: parent "Y" of "X" is not declared'),
            ('struct A\n  X Integer\nexception E : A\n', 'parent "A" of "E" is not an exception'),
            ('service S {12345678-1234-1234-1234-123456789012}\n  Op()\n',
             'tst.contract:1: service "S" needs a library line in its file'),
            ('library L\nservice S {1234}\n', 'tst.contract:2: expected: service <name> {interface id}'),
            ('library L\nservice S {12345678-1234-1234-1234-123456789012}\n  Op()\n  OP(X: Integer)\n',
             'tst.contract:4: duplicate operation "OP" (line 3)'),
            ('library L\nservice S {12345678-1234-1234-1234-123456789012}\n  Op(X: Integer; out x: String)\n',
             'tst.contract:3: duplicate parameter "x" in "Op"'),
            ('library L\nservice S {12345678-1234-1234-1234-123456789012}\n  Op(out Result: Integer): Boolean\n',
             'clashes with its result'),
            ('library L\nservice S {12345678-1234-1234-1234-123456789012}\n  Op(X: Nope)\n',
             'tst.contract:3: unknown type "Nope"'),
            ('library L\nservice S {12345678-1234-1234-1234-123456789012}\n  Op(X Integer)\n',
             'tst.contract:3: bad parameter "X Integer"'),
            ('import missing.contract\n', 'tst.contract:1: imported file "missing.contract" not found'),
            ('  X Integer\n', 'tst.contract:1: indented line outside a declaration'),
            ('strukt A\n', 'tst.contract:1: unknown declaration "strukt"'),
            ('eventsink E {12345678-1234-1234-1234-123456789012}\n  OnX()\n',
             'tst.contract:1: event sink "E" needs a library line in its file'),
            ('library L\neventsink E\n', 'tst.contract:2: expected: eventsink <name> {sink id}'),
            ('library L\neventsink E {12345678-1234-1234-1234-123456789012} proxyonly\n',
             'tst.contract:2: expected: eventsink <name> {sink id}'),
            ('library L\neventsink E {12345678-1234-1234-1234-123456789012}\n  OnX(): Integer\n',
             'tst.contract:3: event "OnX" has a result; events have none'),
            ('library L\neventsink E {12345678-1234-1234-1234-123456789012}\n  OnX(out A: Integer)\n',
             'tst.contract:3: parameter "A" of event "OnX" is out; events take in-parameters only'),
            ('library L\neventsink E {12345678-1234-1234-1234-123456789012}\n  OnX(inout A: Integer)\n',
             'parameter "A" of event "OnX" is inout'),
            ('library L\neventsink E {12345678-1234-1234-1234-123456789012}\n  OnX()\n  onx(A: Integer)\n',
             'tst.contract:4: duplicate event "onx" (line 3)'),
            ('library L\neventsink E {12345678-1234-1234-1234-123456789012}\n  OnX(A: Nope)\n',
             'tst.contract:3: unknown type "Nope"'),
            ('library L\nstruct E\n  X Integer\neventsink e {12345678-1234-1234-1234-123456789012}\n',
             'tst.contract:4: duplicate name "e" (first declared at line 2)'),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertRefused(text, message)

    def test_base_services(self):
        g1, g2, g3 = ('{12345678-1234-1234-1234-12345678901%d}' % i for i in range(3))
        cases = [
            ('library L\nservice S %s : B\n' % g1, 'tst.contract:2: base service "B" of "S" is not declared'),
            ('library L\nstruct B\n  X Integer\nservice S %s : B\n' % g1,
             'tst.contract:4: base "B" of "S" is not a service'),
            ('library L\neventsink B %s\n  OnX()\nservice S %s : B\n' % (g1, g2),
             'tst.contract:4: base "B" of "S" is not a service'),
            ('library L\nservice B %s proxyonly\nservice S %s : B\n' % (g1, g2),
             'tst.contract:3: base service "B" of "S" is proxyonly'),
            ('library L\nservice B %s\n  Op()\nservice S %s : B proxyonly\n' % (g1, g2),
             'tst.contract:4: a proxyonly service names no base service'),
            ('library L\nservice B %s\n  Op()\nservice S %s : B\n  OP(X: Integer)\n' % (g1, g2),
             'tst.contract:5: operation "OP" repeats "Op" of its base service (tst.contract:3)'),
            ('library L\nservice A %s : C\nservice C %s : A\n' % (g1, g2), 'descends from itself'),
            ('library L\nservice S %s : \n' % g1, 'tst.contract:2: expected: service <name> {interface id}'),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                self.assertRefused(text, message)
        # An inherited operation repeated two levels down, the base in an
        # imported file.
        self.assertRefused('import base.contract\nlibrary L\nservice M %s : B\n  Mid()\n'
                           'service S %s : M\n  Op()\n' % (g2, g3),
                           'tst.contract:6: operation "Op" repeats "Op" of its base service (base.contract:3)',
                           {'base.contract': 'library K\nservice B %s\n  Op()\n' % g1})

    def test_names_clash_across_imports(self):
        base = 'struct kxVehicle\n  VehicleID Integer\n'
        self.assertRefused('import base.contract\nstruct KXVEHICLE\n  X Integer\n',
                           'tst.contract:2: duplicate name "KXVEHICLE" (also declared at',
                           {'base.contract': base})

    def test_structure_derives_from_an_imported_one(self):
        code, err, _ = self.run_generator('import base.contract\nstruct B : A\n  Y Integer\n',
                                          {'base.contract': 'struct A\n  X Integer\n'})
        self.assertEqual(code, 0, err)

    def test_consistent_input_generates_every_file(self):
        code, err, files = self.run_generator(
            'library L\nstruct A\n  default Integer\narray AArray of A\n'
            'service S {12345678-1234-1234-1234-123456789012}\n  Op(inout X: A): A\n'
            'eventsink E {12345678-1234-1234-1234-123456789013}\n  OnX(X: A; Y: AArray)\n  OnY()\n')
        self.assertEqual(code, 0, err)
        self.assertEqual(files, ['tst_Intf.cpp', 'tst_Intf.h', 'tst_Intf_Invoker.cpp',
                                 'tst_Intf_Invoker.h', 'tst_Intf_Proxy.cpp'])


if __name__ == '__main__':
    unittest.main()
