// Runs the unit suite built for the browser under node, skipping by name the tests listed in
// the skip file (each with its reason), and ends with the suite's own result.
//   node web/run_unit_tests.mjs build-web/cmake/pp_tests.js web/unit_skips.txt
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';

const [suite, skipFile] = process.argv.slice(2);
const skips = fs.readFileSync(skipFile, 'utf8').split('\n')
  .filter((l) => l.trim() && !l.startsWith('#'))
  .map((l) => { const m = l.match(/^(\S+)\s+(.*)$/); return { name: m[1], reason: m[2] }; });
for (const s of skips) console.log(`skipped under node: ${s.name} (${s.reason})`);
// Old emscripten output fetches its wasm when fetch exists; node reads it from the disk.
const r = spawnSync('node', ['--no-experimental-fetch', suite, '--gtest_brief=1',
  '--gtest_filter=-' + skips.map((s) => s.name).join(':')], { stdio: 'inherit', timeout: 1800000 });
process.exit(r.status === null ? 1 : r.status);
