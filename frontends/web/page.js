// The page: the face on a canvas, the splash, about and error windows as boxes in the
// page, the popup menu, keys, mouse and touch into the game, one browser timer for the
// game's countdowns and Web Audio for its two sound channels. Everything the windows
// show comes from the core's data (Module.dataJson()).
'use strict';

(() => {
  const desk = document.getElementById('desk');
  const mainBox = document.getElementById('main');
  const canvas = document.getElementById('face');
  const ctx = canvas.getContext('2d', { alpha: false });

  // Test and benchmark hooks; nothing in the page reads them.
  const hooks = window.dunaclivo = {
    ready: false, paints: 0, paintedPixels: 0, dirty: 0, errors: [], lateness: [], ticks: 0,
    firstFrame: null, splashFrame: null, scale: 1, paintLog: null,
  };

  let M = null;          // the game module
  let data = null;       // the face and window data
  let unit = 1;          // CSS pixels per face pixel
  let scale = 1;         // device pixels per face pixel (a whole number)
  let win = { left: 0, top: 0 };   // the main window's place in face pixels
  let zTop = 10;
  const kAlertLayer = 50000;   // above every other window, below the menu

  // ---- pictures ---------------------------------------------------------------------

  const pictures = [];   // by element index: { plain, fine, photo }

  function loadImage(src) {
    return new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = () => resolve(null);
      img.src = src;
    });
  }

  // A two-colour PBM picture drawn transparent: only its black pixels.
  function blackOnTransparent(text) {
    const tokens = text.replace(/#[^\n]*/g, ' ').trim().split(/\s+/);
    if (tokens[0] !== 'P1') return null;
    const w = parseInt(tokens[1], 10), h = parseInt(tokens[2], 10);
    let bits = tokens.slice(3).join('');
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    const g = c.getContext('2d');
    const img = g.createImageData(w, h);
    for (let i = 0; i < w * h && i < bits.length; i++) {
      if (bits.charCodeAt(i) === 49) img.data[i * 4 + 3] = 255;   // '1' is black
    }
    g.putImageData(img, 0, 0);
    return c;
  }

  async function loadPictures() {
    const jobs = data.elements.map(async (e, i) => {
      const base = 'pictures/' + e.name;
      if (e.picture === 'pbm') {
        const r = await fetch(base + '.pbm');
        pictures[i] = { plain: r.ok ? blackOnTransparent(await r.text()) : null };
      } else if (e.picture === 'jpg') {
        // At a scale of 2 or more the photograph made for twice the pixels, when there is
        // one; the plain one only where it is missing.
        const fine = scale >= 2 ? await loadImage(base + '@2x.jpg') : null;
        const plain = fine ? null : await loadImage(base + '.jpg');
        pictures[i] = { plain, fine, photo: true };
      } else if (e.picture === 'bmp') {
        pictures[i] = { plain: await loadImage(base + '.bmp') };
      } else {
        pictures[i] = { plain: null };
      }
    });
    await Promise.all(jobs);
  }

  // ---- painting: the changed rectangles only ------------------------------------------

  let dirty = [];
  let frameAsked = false;

  function invalidateRect(r) {
    for (const d of dirty) {
      if (d[0] === r[0] && d[1] === r[1] && d[2] === r[2] && d[3] === r[3]) return;
    }
    dirty.push(r);
    hooks.dirty = dirty.length;
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(paint);
    }
  }

  function intersects(a, b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
  }

  function paint() {
    frameAsked = false;
    if (!M || !M.running()) { dirty = []; hooks.dirty = 0; return; }
    const bg = data.main.background;
    if (hooks.paintLog) hooks.paintLog.push({ t: performance.now(), rects: dirty.slice() });
    for (const r of dirty) {
      ctx.save();
      ctx.setTransform(scale, 0, 0, scale, 0, 0);
      ctx.beginPath();
      ctx.rect(r[0], r[1], r[2], r[3]);
      ctx.clip();
      ctx.fillStyle = `rgb(${bg[0]},${bg[1]},${bg[2]})`;
      ctx.fillRect(r[0], r[1], r[2], r[3]);
      data.elements.forEach((e, i) => {
        if (!intersects(e.rect, r)) return;
        const p = M.pictureOf(i);
        if (!p) return;
        const pic = pictures[p - 1];
        if (!pic || !(pic.plain || pic.fine)) return;
        const x = e.rect[0], y = e.rect[1];
        if (pic.fine) {
          ctx.imageSmoothingEnabled = scale !== 2;
          ctx.drawImage(pic.fine, x, y, pic.fine.width / 2, pic.fine.height / 2);
        } else {
          // Photographs may be smoothed when scaled; pixel art and segments never.
          ctx.imageSmoothingEnabled = !!pic.photo && scale > 1;
          ctx.drawImage(pic.plain, x, y);
        }
      });
      ctx.restore();
      hooks.paintedPixels += r[2] * r[3];
    }
    dirty = [];
    hooks.dirty = 0;
    hooks.paints++;
  }

  // ---- layout: whole-number scales -------------------------------------------------

  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const w = data.main.width, h = data.main.height;
    scale = Math.max(1, Math.floor(Math.min(innerWidth * dpr / w, innerHeight * dpr / h)));
    unit = scale / dpr;
    hooks.scale = scale;
    canvas.width = w * scale;
    canvas.height = h * scale;
    canvas.style.width = (w * unit) + 'px';
    canvas.style.height = (h * unit) + 'px';
    for (const box of desk.querySelectorAll('.dialog, .menu')) box.style.transform = `scale(${unit})`;
    // A page of another size (a window resized, a phone turned) centres the case again,
    // as PLAY does; before PLAY it stays off the page.
    if (played && M.running()) M.placeForPlay(pageWidth());
    placeMain();
    invalidateRect([0, 0, w, h]);
  }

  function pageWidth() { return Math.floor(innerWidth / unit); }
  function pageHeight() { return Math.floor(innerHeight / unit); }

  function placeMain() {
    mainBox.style.left = (win.left * unit) + 'px';
    mainBox.style.top = (win.top * unit) + 'px';
  }

  // ---- in-page windows -------------------------------------------------------------

  // Error boxes stay above the other windows, as alerts: one raised by the creation
  // handler is not hidden by the splash that comes up after it.
  function raise(box) {
    box.style.zIndex = String((box.classList.contains('errorbox') ? kAlertLayer : 0) + ++zTop);
  }

  function css(c) { return `rgb(${c[0]},${c[1]},${c[2]})`; }

  // A window box with a caption bar (dragged to move the box) and a client area.
  function dialog(caption, width, height, background, closable, onClose) {
    const box = document.createElement('div');
    box.className = 'window dialog';
    box.tabIndex = -1;
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-label', caption);
    const bar = document.createElement('div');
    bar.className = 'caption';
    bar.textContent = caption;
    box.appendChild(bar);
    if (closable) {
      const x = document.createElement('button');
      x.className = 'close';
      x.textContent = '\u00d7';
      x.setAttribute('aria-label', 'Close');
      x.tabIndex = -1;
      x.addEventListener('click', onClose);
      bar.appendChild(x);
    }
    const client = document.createElement('div');
    client.className = 'client';
    if (width) client.style.width = width + 'px';
    if (height) client.style.height = height + 'px';
    if (background) client.style.background = css(background);
    box.appendChild(client);
    box.style.transform = `scale(${unit})`;
    box.addEventListener('pointerdown', () => raise(box));
    bar.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || e.target !== bar) return;
      const sx = e.clientX, sy = e.clientY, l = parseFloat(box.style.left) || 0, t = parseFloat(box.style.top) || 0;
      bar.setPointerCapture(e.pointerId);
      const move = (m) => { box.style.left = (l + m.clientX - sx) + 'px'; box.style.top = (t + m.clientY - sy) + 'px'; };
      const up = () => { bar.removeEventListener('pointermove', move); bar.removeEventListener('pointerup', up); };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', up);
    });
    desk.appendChild(box);
    raise(box);
    return { box, client };
  }

  // The elements of the splash or about window, as the core lists them.
  function fillWindow(client, windowData, handlers) {
    for (const e of windowData.elements) {
      let el;
      if (e.kind === 'picture') {
        el = document.createElement('img');
        el.src = 'pictures/' + e.picture;
        el.srcset = `pictures/${e.picture} 1x, pictures/${e.picture.replace(/\.jpg$/, '@2x.jpg')} 2x`;
        el.alt = e.text;
        el.draggable = false;
      } else if (e.kind === 'link') {
        el = document.createElement('a');
        el.href = e.target;
        el.target = '_blank';
        el.rel = 'noopener';
        el.textContent = e.text;
      } else if (e.kind === 'button') {
        el = document.createElement('button');
        el.textContent = e.text;
        if (handlers[e.name]) el.addEventListener('click', handlers[e.name]);
      } else if (e.kind === 'bevel') {
        el = document.createElement('div');
        el.className = 'bevel';
      } else {
        el = document.createElement('div');
        el.textContent = e.text;
      }
      el.dataset.name = e.name;
      const [x, y, w, h] = e.rect;
      Object.assign(el.style, { left: x + 'px', top: y + 'px', width: w + 'px', height: h + 'px' });
      if (e.kind !== 'picture' && e.kind !== 'bevel') {
        Object.assign(el.style, {
          fontFamily: e.font.families.map((f) => `"${f}"`).join(', ') + ', sans-serif',
          fontSize: e.font.size + 'px', lineHeight: h + 'px', fontWeight: e.font.bold ? 'bold' : 'normal',
          textDecoration: e.font.underline ? 'underline' : 'none', textAlign: e.align,
          color: e.systemLight ? '#ffffff' : css(e.colour),
        });
        if (e.kind === 'button') el.style.lineHeight = (h - 4) + 'px';
      }
      el.style.cursor = e.cursor;
      if (!e.tabStop) el.tabIndex = -1;
      client.appendChild(el);
    }
  }

  // Where a window goes when first shown, by its placement in the window data: at its
  // own position, centred on the page, or at the page's top-left corner.
  function placeFirst(box, placement, left, top) {
    let at = [left, top];
    if (placement === 'centred') {
      at = JSON.parse(M.centred(pageWidth(), pageHeight(), box.offsetWidth, box.offsetHeight));
    } else if (placement === 'topLeft') {
      at = [0, 0];
    }
    box.style.left = (at[0] * unit) + 'px';
    box.style.top = (at[1] * unit) + 'px';
  }

  // ---- the splash window: shown at the first activation, gone for good after PLAY ----

  let splash = null;
  function showSplash() {
    if (splash) return;
    const s = data.splash;
    splash = dialog(s.caption, s.width, s.height, s.background, s.closable, play);
    splash.box.id = 'splash';
    fillWindow(splash.client, s, { Puls_Play: play });
    placeFirst(splash.box, s.placement, s.left, s.top);
    splash.box.focus({ preventScroll: true });
    // When the splash's first frame is on screen, counted from the navigation's start.
    requestAnimationFrame(() => setTimeout(() => { hooks.splashFrame = performance.now(); }, 0));
  }

  let played = false;
  function play() {
    played = true;
    M.placeForPlay(pageWidth());
    splash.box.hidden = true;
    canvas.focus({ preventScroll: true });
  }

  // ---- the about window: one, shown by About, hidden by its close button ----------

  let about = null;
  let aboutShownOnce = false;
  function showAbout() {
    const s = data.about;
    if (!about) {
      about = dialog(s.caption, s.width, s.height, s.background, s.closable, () => {
        about.box.hidden = true;
        canvas.focus({ preventScroll: true });
      });
      about.box.id = 'about';
      fillWindow(about.client, s, {});
    }
    about.box.hidden = false;
    if (!aboutShownOnce) {
      aboutShownOnce = true;
      placeFirst(about.box, s.placement, s.left, s.top);
    }
    raise(about.box);
    about.box.focus({ preventScroll: true });
  }

  // ---- the error box: one per distinct text; a repeat is raised, not focused -----

  const errorBoxes = new Map();
  function showError(text) {
    hooks.errors.push(text);
    const open = errorBoxes.get(text);
    if (open) { raise(open.box); return; }
    const returnTo = document.activeElement;
    const d = dialog(data.title, 0, 0, null, true, () => close());
    d.box.classList.add('errorbox');
    raise(d.box);
    d.box.setAttribute('role', 'alertdialog');
    const msg = document.createElement('div');
    msg.className = 'message';
    msg.textContent = text;
    const ok = document.createElement('button');
    ok.textContent = 'OK';
    d.client.append(msg, ok);
    const close = () => {
      d.box.remove();
      errorBoxes.delete(text);
      if (document.activeElement === document.body || !document.activeElement) {
        (returnTo && returnTo.isConnected && !returnTo.hidden ? returnTo : canvas).focus({ preventScroll: true });
      }
    };
    ok.addEventListener('click', close);
    d.box.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === 'Escape' || e.key === ' ') { e.preventDefault(); close(); }
    });
    errorBoxes.set(text, d);
    placeFirst(d.box, 'centred', 0, 0);
    ok.focus({ preventScroll: true });
  }

  // ---- the popup menu, at the pointer on a right release ---------------------------

  let menu = null;
  function closeMenu() {
    if (!menu) return;
    menu.remove();
    menu = null;
    if (!document.activeElement || document.activeElement === document.body) canvas.focus({ preventScroll: true });
  }

  function openMenu(clientX, clientY) {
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
        menu.appendChild(s);
        continue;
      }
      const row = document.createElement('div');
      row.className = 'item' + (item.default ? ' default' : '');
      row.setAttribute('role', 'menuitem');
      row.dataset.name = item.name;
      const label = document.createElement('span');
      if (item.mnemonic >= 0) {
        const u = document.createElement('u');
        u.textContent = item.caption[item.mnemonic];
        label.append(item.caption.slice(0, item.mnemonic), u, item.caption.slice(item.mnemonic + 1));
      } else {
        label.textContent = item.caption;
      }
      const key = document.createElement('span');
      key.className = 'key';
      key.textContent = item.shortcut;
      row.append(label, key);
      row.id = 'menu-' + item.name;
      row.addEventListener('click', () => { closeMenu(); runAction(item.action); });
      row.addEventListener('pointerenter', () => highlight(rows.indexOf(row)));
      menu.appendChild(row);
      rows.push(row);
      actions.push(item.action);
    }
    // The arrows move the highlight over the items (round the ends), Home and End go to
    // the first and last, Return or Space chooses the highlighted one.
    let active = -1;
    function highlight(i) {
      active = i;
      rows.forEach((r, j) => r.classList.toggle('active', j === i));
      if (i >= 0) menu.setAttribute('aria-activedescendant', rows[i].id);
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
        if (active >= 0) { const action = actions[active]; closeMenu(); runAction(action); }
        return;
      }
      const k = e.key.toLowerCase();
      for (const item of data.menu) {
        if (item.mnemonic >= 0 && item.caption[item.mnemonic].toLowerCase() === k) {
          closeMenu();
          runAction(item.action);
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

  // The desk never scrolls: everything on it is placed, and a window partly off the
  // page stays so, as on a display.
  desk.addEventListener('scroll', () => { desk.scrollLeft = 0; desk.scrollTop = 0; });

  document.addEventListener('pointerdown', (e) => {
    if (menu && !menu.contains(e.target)) closeMenu();
  }, true);

  function runAction(action) {
    const a = data.actions;
    if (action === a.about) {
      showAbout();
    } else if (action === a.readme || action === a.whatsnew) {
      const item = data.menu.find((m) => m.action === action);
      window.open(item.document, '_blank', 'noopener');
    } else if (action === a.exit) {
      exit();
    }
  }

  // Exit: the game ends and nothing of it stays on the page.
  function exit() {
    stopCtrlRepeat();
    M.quit();
    clearTimeout(timer);
    timer = null;
    for (const box of desk.querySelectorAll('.window')) box.hidden = true;
    closeMenu();
    if (audio) audio.ctx.close();
    hooks.ended = true;
    window.close();
  }

  // ---- time: one browser timer armed for the earliest due tick ------------------------

  let timer = null;
  let armedFor = -1;
  function arm(due) {
    if (timer !== null) { clearTimeout(timer); timer = null; }
    armedFor = due;
    if (due < 0) return;
    timer = setTimeout(fire, Math.max(0, Math.ceil(due - performance.now())));
  }

  function fire() {
    timer = null;
    if (armedFor >= 0) {
      const late = performance.now() - armedFor;
      if (hooks.lateness.length >= 4096) hooks.lateness.shift();
      hooks.lateness.push(late);
    }
    hooks.ticks++;
    M.timerFired();
  }

  // A hidden tab's timers are held back by the browser (to about once a second, later
  // once a minute). The queue skips missed periods, so the game just moves on slowly
  // meanwhile; once the tab shows again, what fell due is delivered once, at once.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && M && M.running() && armedFor >= 0 &&
        armedFor <= performance.now()) {
      fire();
    }
  });

  // ---- sound: Web Audio, one voice per channel ----------------------------------------

  let audio = null;
  function startAudio() {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    const ctx = new Ctx();
    const master = ctx.createGain();
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 2048;
    master.connect(analyser);
    analyser.connect(ctx.destination);
    audio = { ctx, master, analyser, clips: new Map(), voices: [] };
    // Browsers let a page sound only after a gesture: the first click or key starts it.
    const resume = () => {
      if (ctx.state === 'suspended') ctx.resume();
    };
    for (const type of ['pointerdown', 'pointerup', 'keydown', 'touchend']) {
      window.addEventListener(type, resume, { capture: true, passive: true });
    }
  }

  // The loudest sample the game's output carried over the last 2048 samples (0..1).
  hooks.level = () => {
    if (!audio) return 0;
    const buf = new Float32Array(audio.analyser.fftSize);
    audio.analyser.getFloatTimeDomainData(buf);
    let peak = 0;
    for (const v of buf) peak = Math.max(peak, Math.abs(v));
    return peak;
  };
  hooks.audioState = () => (audio ? audio.ctx.state : 'none');

  class Voice {
    constructor() { this.clip = null; this.pos = 0; this.node = null; this.startedAt = 0; this.from = 0; }
    position() {
      if (!this.node) return this.pos;
      return Math.min(this.clip.duration, this.from + (audio.ctx.currentTime - this.startedAt));
    }
    playing() { return !!this.node && this.position() < this.clip.duration; }
    halt() {
      if (!this.node) return;
      this.pos = this.position();
      this.node.onended = null;
      try { this.node.stop(); } catch (e) { /* already ended */ }
      this.node.disconnect();
      this.node = null;
    }
    load(clip) { this.halt(); this.clip = clip; this.pos = 0; }
    play(rewindAtEnd) {
      if (!this.clip || this.playing()) return;
      this.halt();
      let at = this.pos;
      if (at >= this.clip.duration && rewindAtEnd) at = 0;
      if (at >= this.clip.duration) return;
      const node = audio.ctx.createBufferSource();
      node.buffer = this.clip;
      node.connect(audio.master);
      node.onended = () => {
        if (this.node === node) { this.pos = this.clip.duration; this.node = null; node.disconnect(); }
      };
      this.node = node;
      this.from = at;
      this.startedAt = audio.ctx.currentTime;
      node.start(0, at);
    }
    stop() { this.halt(); }
    close() { this.halt(); this.clip = null; this.pos = 0; }
  }

  // ---- keys ---------------------------------------------------------------------

  const VK = { Control: 17, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, F1: 112, F2: 113, F3: 114 };
  // A held key repeats at the desktop's usual delay and rate.
  const REPEAT_DELAY_MS = 500, REPEAT_INTERVAL_MS = 33;

  function mods(e, extra) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      ((e.buttons & 1) ? 8 : 0) | ((e.buttons & 2) ? 16 : 0) | ((e.buttons & 4) ? 32 : 0) | (extra || 0);
  }

  function vkOf(e) {
    if (e.key === 'Control' || e.code === 'ControlLeft' || e.code === 'ControlRight') return VK.Control;
    return VK[e.key] || 0;
  }

  // CTRL stands for START, whose held press repeats; modifiers do not auto-repeat in
  // every browser, so the page repeats it unless the browser does.
  let ctrlRepeat = null;
  function startCtrlRepeat() {
    stopCtrlRepeat();
    ctrlRepeat = setTimeout(function tick() {
      ctrlRepeat = setTimeout(tick, REPEAT_INTERVAL_MS);
      keyDown(VK.Control, 2);
    }, REPEAT_DELAY_MS);
  }
  function stopCtrlRepeat() {
    if (ctrlRepeat !== null) { clearTimeout(ctrlRepeat); ctrlRepeat = null; }
  }

  function keyDown(code, m) {
    const action = M.keyDown(code, m);
    if (action) runAction(action);
  }

  canvas.addEventListener('keydown', (e) => {
    if (!M || !M.running()) return;
    const code = vkOf(e);
    // The game's keys are the game's: no scrolling, no help page, no find bar.
    if (code) e.preventDefault();
    if (code === VK.Control) {
      if (e.repeat) stopCtrlRepeat();
      else if (ctrlRepeat === null) startCtrlRepeat();
    }
    keyDown(code, mods(e));
  });
  canvas.addEventListener('keyup', (e) => {
    if (!M || !M.running()) return;
    const code = vkOf(e);
    if (code) e.preventDefault();
    if (code === VK.Control) stopCtrlRepeat();
    M.keyUp(code, mods(e));
  });
  // Keys released elsewhere never come back: CTRL stops repeating.
  canvas.addEventListener('blur', stopCtrlRepeat);
  window.addEventListener('blur', stopCtrlRepeat);
  // The game's shortcut keys are held off from the browser wherever the page has focus.
  window.addEventListener('keydown', (e) => {
    if (e.key === 'F1' || e.key === 'F2' || e.key === 'F3') e.preventDefault();
  });

  // ---- mouse: the face's elements through the core's FaceMouse ------------------------

  function facePoint(e) {
    const r = desk.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) / unit) - win.left, Math.floor((e.clientY - r.top) / unit) - win.top];
  }

  let held = 0;   // mouse buttons pressed on the face (bit per button)
  canvas.addEventListener('mousedown', (e) => {
    if (!M || !M.running() || e.button > 2) return;
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    closeMenu();
    held |= 1 << e.button;
    const [x, y] = facePoint(e);
    M.mousePress(e.button, x, y, mods(e), e.detail > 1 && e.detail % 2 === 0);
  });
  window.addEventListener('mousemove', (e) => {
    if (!M || !M.running()) return;
    const [x, y] = facePoint(e);
    if (held) {
      M.mouseMove(x, y, mods(e));
    } else if (e.target === canvas) {
      const hit = M.topmostAt(x, y);
      const el = hit ? data.elements[hit - 1] : null;
      canvas.style.cursor = el ? el.cursor : 'default';
      canvas.title = el ? el.hint : '';
    }
  });
  window.addEventListener('mouseup', (e) => {
    if (!M || !M.running() || !(held & (1 << e.button))) return;
    held &= ~(1 << e.button);
    const [x, y] = facePoint(e);
    M.mouseRelease(e.button, x, y, mods(e));
    if (e.button === 2) openMenu(e.clientX - desk.getBoundingClientRect().left, e.clientY - desk.getBoundingClientRect().top);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- touch: the pad and START as keys held by the finger, the buttons as clicks ----

  const touchKeys = { Sh_Su: VK.ArrowUp, Sh_Sx: VK.ArrowLeft, Sh_Dx: VK.ArrowRight, Sh_Giu: VK.ArrowDown, Im_Start: VK.Control };
  const touchButtons = new Set(['Im_OnOff', 'Im_Sound', 'Im_ACL']);
  const touches = new Map();   // identifier -> { key } or { button, x, y }

  function touchedElement(x, y) {
    // The pad's areas and START by their rectangles, whether or not they show now.
    for (const name of Object.keys(touchKeys)) {
      const e = data.elements.find((el) => el.name === name);
      if (x >= e.rect[0] && y >= e.rect[1] && x < e.rect[0] + e.rect[2] && y < e.rect[1] + e.rect[3]) return name;
    }
    const hit = M.topmostAt(x, y);
    return hit ? data.elements[hit - 1].name : null;
  }

  canvas.addEventListener('touchstart', (e) => {
    if (!M || !M.running()) return;
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    for (const t of e.changedTouches) {
      const [x, y] = facePoint(t);
      const name = touchedElement(x, y);
      if (name in touchKeys) {
        const key = touchKeys[name];
        touches.set(t.identifier, { key });
        if (key === VK.Control) startCtrlRepeat();
        keyDown(key, key === VK.Control ? 2 : 0);
      } else if (touchButtons.has(name)) {
        touches.set(t.identifier, { button: true });
        M.mousePress(0, x, y, 8, false);
      }
    }
  }, { passive: false });

  function touchEnd(e) {
    if (!M || !M.running()) return;
    e.preventDefault();
    for (const t of e.changedTouches) {
      const held = touches.get(t.identifier);
      if (!held) continue;
      touches.delete(t.identifier);
      if (held.key !== undefined) {
        if (held.key === VK.Control) stopCtrlRepeat();
        M.keyUp(held.key, 0);
      } else if (held.button) {
        const [x, y] = facePoint(t);
        // A cancelled touch is a release away from the button: no click.
        M.mouseRelease(0, e.type === 'touchcancel' ? -1 : x, e.type === 'touchcancel' ? -1 : y, 0);
      }
    }
  }
  canvas.addEventListener('touchend', touchEnd, { passive: false });
  canvas.addEventListener('touchcancel', touchEnd, { passive: false });

  // ---- host side of the module ----------------------------------------------------

  const host = {
    invalidate(id) { invalidateRect(data.elements[id].rect); },
    arm,
    showSplash,
    showError,
    moveWindow(left, top) {
      win = { left, top };
      placeMain();
    },
    voiceCreate() {
      if (!audio) return 0;
      audio.voices.push(new Voice());
      return audio.voices.length;
    },
    clip(id, samples, channels, rate) {
      if (!audio) return;
      const frames = Math.floor(samples.length / channels);
      const buffer = audio.ctx.createBuffer(channels, Math.max(1, frames), rate);
      for (let c = 0; c < channels; c++) {
        const out = buffer.getChannelData(c);
        for (let i = 0; i < frames; i++) out[i] = samples[i * channels + c] / 32768;
      }
      audio.clips.set(id, buffer);
    },
    voiceLoad(voice, clip) { if (audio && voice) audio.voices[voice - 1].load(audio.clips.get(clip) || null); },
    voicePlay(voice, rewind) { if (audio && voice) audio.voices[voice - 1].play(rewind); },
    voiceStop(voice) { if (audio && voice) audio.voices[voice - 1].stop(); },
    voiceClose(voice) { if (audio && voice) audio.voices[voice - 1].close(); },
  };

  // The sounds go into the game's file system under ./SOUND/, as they lie beside the
  // desktop program; one that cannot be fetched is simply not there.
  async function loadSounds(FS) {
    let names = [];
    try {
      const r = await fetch('SOUND/index.json');
      if (r.ok) names = await r.json();
    } catch (e) { /* no sounds */ }
    FS.mkdirTree('/game/SOUND');
    await Promise.all(names.map(async (name) => {
      try {
        const r = await fetch('SOUND/' + encodeURIComponent(name));
        if (!r.ok) return;
        FS.writeFile('/game/SOUND/' + name, new Uint8Array(await r.arrayBuffer()));
      } catch (e) { /* left out */ }
    }));
    FS.chdir('/game');
  }

  async function main() {
    const t0 = performance.now();
    M = await Dunaclivo({ host });
    data = JSON.parse(M.dataJson());
    document.title = data.main.caption;
    layout();
    await Promise.all([loadPictures(), loadSounds(M.FS)]);
    startAudio();
    window.addEventListener('resize', layout);
    mainBox.hidden = false;
    M.start();
    invalidateRect([0, 0, data.main.width, data.main.height]);
    requestAnimationFrame(() => {
      hooks.firstFrame = performance.now() - t0;
      hooks.ready = true;
    });
  }

  hooks.decodeFrames = (path) => M.decodeFrames(path);
  hooks.timerArmed = () => timer !== null;
  hooks.state = () => (M && M.running() ? JSON.parse(M.stateJson()) : null);
  hooks.visible = (name) => {
    const i = data.elements.findIndex((e) => e.name === name);
    return i >= 0 && M.pictureOf(i) !== 0;
  };
  hooks.elementRect = (name) => {
    const e = data.elements.find((el) => el.name === name);
    const r = canvas.getBoundingClientRect();
    return e && { x: r.left + e.rect[0] * unit, y: r.top + e.rect[1] * unit, width: e.rect[2] * unit, height: e.rect[3] * unit };
  };
  hooks.keyboardOwner = () => {
    const a = document.activeElement;
    if (a === canvas) return 'game';
    const box = a && a.closest && a.closest('.window, .menu');
    return box ? (box.id || box.className) : 'none';
  };

  main().catch((e) => {
    hooks.failed = String(e && e.stack || e);
    console.error(e);
  });
})();
