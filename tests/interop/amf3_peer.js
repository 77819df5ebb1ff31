// The other side of the AMF3 interop test, using an AMF3 codec we did not write.
// Usage: node amf3_peer.js DIR
//   decodes DIR/ours/NAME.amf3 (written by our encoder) into DIR/decoded/NAME.json, and
//   encodes this file's CASES into DIR/theirs/NAME.amf3 for our decoder.
const fs = require("fs");
const path = require("path");
const { AMF3 } = require("amf3-ts");

// Values both sides agree on; the C++ test holds the same table by name.
const CASES = {
  int_zero: 0,
  int_max29: 268435455,
  int_min29: -268435456,
  int_minus_one: -1,
  beyond29_is_double: 268435456,
  double_half: 0.5,
  double_big: 3e9,
  text_empty: "",
  text_unicode: "Grüße ♠ テスト",
  flags_and_null: [true, false, null],
  list_repeated_strings: ["coins", "coins", "xp", "coins"],
  answer_record: { message: "User name and password correct", userName: "ann", level: 3, xp: 150, total_coins: 6000,
                   reqXp: 300, goldCoins: 15, day: 2, bonusAmount: 750, hours: 5, minutes: 30 },
  leaderboard: { message: "LeaderBoard Details",
                 details: [{ userName: "ann", totalCoins: 9000 }, { userName: "bob", totalCoins: 7000 },
                           { userName: "cy", totalCoins: 100 }] },
  date: new Date(1700000000000),
};

function normalise(v) {
  if (v instanceof Date) return { $date: v.getTime() };
  if (Array.isArray(v)) return v.map(normalise);
  if (v && typeof v === "object") {
    const o = {};
    for (const k of Object.keys(v)) o[k] = normalise(v[k]);
    return o;
  }
  return v;
}

const dir = process.argv[2];
for (const sub of ["decoded", "theirs"]) fs.mkdirSync(path.join(dir, sub), { recursive: true });
for (const [name, value] of Object.entries(CASES)) {
  fs.writeFileSync(path.join(dir, "theirs", name + ".amf3"), Buffer.from(AMF3.stringify(value)));
  const ours = path.join(dir, "ours", name + ".amf3");
  if (fs.existsSync(ours)) {
    const bytes = new Uint8Array(fs.readFileSync(ours));
    const [used, decoded] = AMF3.parse(bytes);  // with a byte array it also gives how much it read
    const out = used === bytes.length ? normalise(decoded) : { $error: "read " + used + " of " + bytes.length + " bytes" };
    fs.writeFileSync(path.join(dir, "decoded", name + ".json"), JSON.stringify(out));
  }
}
