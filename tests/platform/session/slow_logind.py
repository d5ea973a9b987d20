'''logind whose Inhibit answers after "delay_ms" milliseconds, or never when it is negative.

A python-dbusmock template, loaded by its path. The mock goes on answering everything else
meanwhile; AskedInhibits and AnsweredInhibits count the Inhibit calls received and answered.
'''

import dbus
from gi.repository import GLib

from dbusmock.templates import logind as base
# The listing of the standard template, picked up with the other D-Bus methods of this module.
from dbusmock.templates.logind import ListInhibitors  # noqa: F401 pylint: disable=unused-import

BUS_NAME = base.BUS_NAME
MAIN_OBJ = base.MAIN_OBJ
MAIN_IFACE = base.MAIN_IFACE
SYSTEM_BUS = True

_state = {'delay_ms': -1, 'asked': 0, 'answered': 0}


def load(mock, parameters):
    base.load(mock, parameters)
    _state['delay_ms'] = int(parameters.get('delay_ms', -1))


@dbus.service.method(MAIN_IFACE, in_signature='ssss', out_signature='h',
                     async_callbacks=('reply', 'error'))
def Inhibit(self, what, who, why, mode, reply, error):  # pylint: disable=unused-argument
    _state['asked'] += 1
    if _state['delay_ms'] < 0:
        return

    def answer():
        reply(base.Inhibit(self, what, who, why, mode))
        _state['answered'] += 1
        return False

    GLib.timeout_add(_state['delay_ms'], answer)


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='u')
def AnsweredInhibits(_):
    return _state['answered']


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='u')
def AskedInhibits(_):
    return _state['asked']
