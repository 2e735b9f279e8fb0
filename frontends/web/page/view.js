// Where things are: the desk (the page's viewport, where the windows sit), the main
// window's box and its canvas, the scale the face is drawn at and the main window's
// place in face pixels.
import { data } from './game.js';

export const desk = document.getElementById('desk');
export const mainBox = document.getElementById('main');
export const canvas = document.getElementById('face');

export let unit = 1;    // CSS pixels per face pixel
export let scale = 1;   // device pixels per face pixel (a whole number)
let win = { left: 0, top: 0 };   // the main window's place in face pixels

// Whole-number scales: the largest at which the case fits the page, at least 1. The
// canvas gets that many device pixels per face pixel; the in-page windows follow.
export function layout() {
  const dpr = window.devicePixelRatio || 1;
  const w = data.main.width, h = data.main.height;
  scale = Math.max(1, Math.floor(Math.min(innerWidth * dpr / w, innerHeight * dpr / h)));
  unit = scale / dpr;
  canvas.width = w * scale;
  canvas.height = h * scale;
  canvas.style.width = (w * unit) + 'px';
  canvas.style.height = (h * unit) + 'px';
  for (const box of desk.querySelectorAll('.dialog, .menu')) box.style.transform = `scale(${unit})`;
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
