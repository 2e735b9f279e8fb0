// Where things are: the desk (the page's viewport, where the windows sit), the main
// window's box and its canvas, the scale the face is drawn at and the main window's
// place in face pixels.
import { data } from './game.js';

export const desk = document.getElementById('desk');
export const mainBox = document.getElementById('main');
export const canvas = document.getElementById('face');

export let unit = 1;    // CSS pixels per face pixel
export let scale = 1;   // device pixels per face pixel
let win = { left: 0, top: 0 };   // the main window's place in face pixels

// The largest scale at which the case fits the page, at least one device pixel per face
// pixel: a whole number on a display of one device pixel per CSS pixel; on one of two or
// more, where a face pixel between whole numbers of device pixels still looks sharp, any
// scale, so that the case fills a phone's screen. The canvas has one pixel per device
// pixel; the in-page windows follow the scale and are brought back onto the page.
export function layout() {
  const dpr = window.devicePixelRatio || 1;
  const w = data.main.width, h = data.main.height;
  const fit = Math.min(innerWidth * dpr / w, innerHeight * dpr / h);
  scale = Math.max(1, dpr >= 2 ? fit : Math.floor(fit));
  unit = scale / dpr;
  canvas.width = Math.floor(w * scale);
  canvas.height = Math.floor(h * scale);
  canvas.style.width = (canvas.width / dpr) + 'px';
  canvas.style.height = (canvas.height / dpr) + 'px';
  for (const box of desk.querySelectorAll('.dialog, .menu')) box.style.transform = `scale(${unit})`;
  for (const box of desk.querySelectorAll('.dialog')) keepOnPage(box);
}

// A window box moved, where it must be, so that it lies on the page, or (larger than
// the page) so that its top-left corner does.
export function keepOnPage(box) {
  if (box.hidden) return;
  const r = box.getBoundingClientRect();
  const left = parseFloat(box.style.left) || 0, top = parseFloat(box.style.top) || 0;
  box.style.left = Math.max(0, Math.min(left, innerWidth - r.width)) + 'px';
  box.style.top = Math.max(0, Math.min(top, innerHeight - r.height)) + 'px';
}

export function pageWidth() { return Math.floor(innerWidth / unit); }
export function pageHeight() { return Math.floor(innerHeight / unit); }

export function moveMain(left, top) {
  win = { left, top };
  placeMain();
}

export function placeMain() {
  mainBox.style.left = (win.left * unit) + 'px';
  mainBox.style.top = (win.top * unit) + 'px';
}

// A pointer's place on the face, in face pixels.
export function facePoint(e) {
  const r = desk.getBoundingClientRect();
  return [Math.floor((e.clientX - r.left) / unit) - win.left, Math.floor((e.clientY - r.top) / unit) - win.top];
}
