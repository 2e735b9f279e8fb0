// The popup menu from the core's menu data, at the pointer on a right release. The
// arrows move the highlight over the items (round the ends), Home and End go to the
// first and last, Return or Space chooses the highlighted one, a mnemonic (the letter
// the game names for the item) its item.
import { data } from './game.js';
import { canvas, desk, unit } from './view.js';

let menu = null;

export function closeMenu() {
  if (!menu) return;
  menu.remove();
  menu = null;
  if (!document.activeElement || document.activeElement === document.body) canvas.focus({ preventScroll: true });
}

// choose(action) carries out the chosen item's action.
export function openMenu(clientX, clientY, choose) {
  closeMenu();
  menu = document.createElement('div');
  menu.className = 'menu';
  menu.id = 'menu';
  menu.tabIndex = -1;
  menu.setAttribute('role', 'menu');
  const rows = [], actions = [];
  for (const item of data.menu) {
    if (item.separator) {
      const s = document.createElement('div');
      s.className = 'separator';
      s.setAttribute('role', 'separator');
      menu.appendChild(s);
      continue;
    }
    const row = document.createElement('div');
    row.className = 'item' + (item.default ? ' default' : '');
    row.setAttribute('role', 'menuitem');
    // Named by its caption alone; its shortcut key is told as such.
    row.setAttribute('aria-label', item.caption);
    if (item.shortcut) row.setAttribute('aria-keyshortcuts', item.shortcut);
    row.dataset.name = item.name;
    const label = document.createElement('span');
    if (item.underline >= 0) {
      const u = document.createElement('u');
      u.textContent = item.caption[item.underline];
      label.append(item.caption.slice(0, item.underline), u, item.caption.slice(item.underline + 1));
    } else {
      label.textContent = item.caption;
    }
    const key = document.createElement('span');
    key.className = 'key';
    key.textContent = item.shortcut;
    row.append(label, key);
    row.id = 'menu-' + item.name;
    row.addEventListener('click', () => { closeMenu(); choose(item.action); });
    row.addEventListener('pointerenter', () => highlight(rows.indexOf(row)));
    menu.appendChild(row);
    rows.push(row);
    actions.push(item.action);
  }
  const box = menu;
  let active = -1;
  function highlight(i) {
    active = i;
    rows.forEach((r, j) => r.classList.toggle('active', j === i));
    if (i >= 0) box.setAttribute('aria-activedescendant', rows[i].id);
  }
  menu.addEventListener('keydown', (e) => {
    e.preventDefault();
    if (e.key === 'Escape') { closeMenu(); return; }
    const n = rows.length;
    if (e.key === 'ArrowDown') { highlight(active < 0 ? 0 : (active + 1) % n); return; }
    if (e.key === 'ArrowUp') { highlight(active < 0 ? n - 1 : (active + n - 1) % n); return; }
    if (e.key === 'Home') { highlight(0); return; }
    if (e.key === 'End') { highlight(n - 1); return; }
    if (e.key === 'Enter' || e.key === ' ') {
      if (active >= 0) { const action = actions[active]; closeMenu(); choose(action); }
      return;
    }
    const k = e.key.toLowerCase();
    for (const item of data.menu) {
      if (item.mnemonic && item.mnemonic === k) {
        closeMenu();
        choose(item.action);
        return;
      }
    }
  });
  menu.style.left = clientX + 'px';
  menu.style.top = clientY + 'px';
  menu.style.transform = `scale(${unit})`;
  desk.appendChild(menu);
  menu.focus({ preventScroll: true });
}

// A press anywhere off the menu closes it.
document.addEventListener('pointerdown', (e) => {
  if (menu && !menu.contains(e.target)) closeMenu();
}, true);
