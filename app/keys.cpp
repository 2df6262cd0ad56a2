/*
 * Translates a toolkit key event into a virtual-key code and captures the modifiers separately, so
 * a shortcut look-up can take both.
 */
#include "app/keys.h"

#include <wx/event.h>
#include <wx/utils.h>

namespace qvapp {

int virtual_key(const wxKeyEvent& e) {
  const int k = e.GetKeyCode();
  // Both letter cases give the capital's code: 'c' is 99 - 97 + 65 = 67, 'C'. Shift shows only in
  // the snapshot.
  if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return k;
  switch (k) {
    case WXK_BACK: return VK_BACK;
    case WXK_TAB: return VK_TAB;
    // Enter and the navigation keys of the number pad share the main keys' codes, so callers
    // cannot tell them apart.
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return VK_RETURN;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_SPACE: return VK_SPACE;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return VK_NEXT;
    case WXK_END: case WXK_NUMPAD_END: return VK_END;
    case WXK_HOME: case WXK_NUMPAD_HOME: return VK_HOME;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return VK_LEFT;
    case WXK_UP: case WXK_NUMPAD_UP: return VK_UP;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return VK_RIGHT;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return VK_DOWN;
    case WXK_INSERT: case WXK_NUMPAD_INSERT: return VK_INSERT;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return VK_DELETE;
    case WXK_SHIFT: return VK_SHIFT;
    case WXK_CONTROL: return VK_CONTROL;
    case WXK_ALT: return VK_MENU;
    case WXK_CAPITAL: return VK_CAPITAL;
    case WXK_WINDOWS_LEFT: return VK_LWIN;
    case WXK_WINDOWS_RIGHT: return VK_RWIN;
    case WXK_WINDOWS_MENU: case WXK_MENU: return VK_APPS;
    case WXK_PAUSE: return VK_PAUSE;
    case WXK_MULTIPLY: case WXK_NUMPAD_MULTIPLY: return VK_MULTIPLY;
    case WXK_ADD: case WXK_NUMPAD_ADD: return VK_ADD;
    case WXK_SUBTRACT: case WXK_NUMPAD_SUBTRACT: return VK_SUBTRACT;
    case WXK_DECIMAL: case WXK_NUMPAD_DECIMAL: return VK_DECIMAL;
    case WXK_DIVIDE: case WXK_NUMPAD_DIVIDE: return VK_DIVIDE;
    // Punctuation is matched by character; a shifted character gives the same code as its
    // unshifted partner, as on a US keyboard.
    case ';': case ':': return VK_OEM_1;
    case '=': case '+': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': case '_': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': return VK_OEM_3;
    case '[': case '{': return VK_OEM_4;
    case '\\': case '|': return VK_OEM_5;
    case ']': case '}': return VK_OEM_6;
    case '\'': case '"': return VK_OEM_7;
    // These two have a code of their own, not that of comma and period.
    case '<': case '>': return VK_OEM_102;
    default: break;
  }
  // Relies on both numberings running without gaps: F5 is WXK_F1 + 4 and gives VK_F1 + 4.
  if (k >= WXK_F1 && k <= WXK_F24) return VK_F1 + (k - WXK_F1);
  if (k >= WXK_NUMPAD0 && k <= WXK_NUMPAD9) return VK_NUMPAD0 + (k - WXK_NUMPAD0);
  return 0;
}

key_state key_snapshot(const wxKeyEvent& e, bool app_key_down) {
  key_state s;
  s.shift = e.ShiftDown();
  s.ctrl = e.ControlDown();
  s.alt = e.AltDown();
  // The event carries no Caps Lock state, so the keyboard is asked.
  s.caps = wxGetKeyState(WXK_CAPITAL);
  // The caller must track this key itself; its value is passed through unchanged.
  s.app = app_key_down;
  return s;
}

}  // namespace qvapp
