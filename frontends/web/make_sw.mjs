// Writes the service worker into the site: the list of the site's files (what a first
// visit caches) and a version made from their contents, so that any change to any file
// is a new version.
//   node make_sw.mjs SW_TEMPLATE SITE_DIR
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [template, site] = process.argv.slice(2);
const top = ['index.html', 'page.js', 'page.css', 'manifest.webmanifest', 'dunaclivo.js', 'dunaclivo.wasm',
             'readme.txt', 'whatsnew.txt'];
// The test hooks are no part of what a player gets.
const folders = { page: (n) => n.endsWith('.js') && n !== 'hooks.js', pictures: () => true, SOUND: () => true,
                  icons: () => true };
const files = [...top];
for (const [folder, wanted] of Object.entries(folders)) {
  for (const n of fs.readdirSync(path.join(site, folder)).sort()) if (wanted(n)) files.push(`${folder}/${n}`);
}
const digest = crypto.createHash('sha256');
for (const f of files) {
  digest.update(f + '\0');
  digest.update(fs.readFileSync(path.join(site, f)));
}
const version = digest.digest('hex').slice(0, 16);
const text = fs.readFileSync(template, 'utf8')
  .replace('@VERSION@', version)
  .replace('/* @FILES@ */ []', JSON.stringify(['./', ...files], null, 0));
fs.writeFileSync(path.join(site, 'sw.js'), text);
