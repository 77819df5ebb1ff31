#!/usr/bin/env python3
"""Checks Orvanta rounds from the scheme the README writes out, and nothing else.

Reads JSON files of rounds (one round's record, a list of them, or the seeds service's answer
with its "rounds") and prints, for each round, one JSON line: game, round, verdict, deal and
the values it recomputed.  It knows no code of the game: commitment, randomness, the solitaire
deck, the Andar Bahar deal and payout, and the blackjack shoe, hand and payout follow from the
README's description alone.  (It does not replay solitaire moves; `orvanta verify` does.)
"""
import hashlib
import hmac
import json
import sys

MASK = (1 << 64) - 1


def commitment_of(seed):
    return hashlib.sha256(seed.encode()).hexdigest()


def randomness(server_seed, client_seed, counter):
    return hmac.new(server_seed.encode(), f"{client_seed}:{counter}".encode(), hashlib.sha256).hexdigest()


# ---- solitaire: splitmix64 draws, the shuffle, the deck from the top ----
def splitmix_draws(seed):
    state = seed
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        z ^= z >> 31
        yield (z >> 11) / float(1 << 53)


def pick(r, n):
    # round half up of r * (n - 1), never past the last
    import math
    return min(int(math.floor(r * (n - 1) + 0.5)), n - 1) if n > 1 else 0


def solitaire_deck(seed):
    cards = [f"card_{(i + 12) // 13}_{i % 13 or 13}" for i in range(1, 53)]
    draws = splitmix_draws(seed)
    out = []
    while cards:
        out.append(cards.pop(pick(next(draws), len(cards))))
    return out


# ---- Andar Bahar: SHA-256 draws of "seed/round/i", the deal from the deck's end ----
def andar_bahar_deck(seed, rnd):
    cards = [f"{s}_{r}" for s in ("spade", "heart", "diamond", "club") for r in range(1, 14)]
    out, i = [], 0
    while cards:
        h = hashlib.sha256(f"{seed}/{rnd}/{i}".encode()).hexdigest()
        i += 1
        out.append(cards.pop(pick(int(h[:13], 16) / float(1 << 52), len(cards))))
    return out


def andar_bahar_deal(deck):
    rank = lambda c: int(c.split("_")[1])
    joker, dealt, andar, bahar = deck[-1], [], 0, 0
    for card in reversed(deck[:-1]):
        side = "andar" if andar < bahar else "bahar"
        if side == "andar":
            andar += 1
        else:
            bahar += 1
        dealt.append(card)
        if rank(card) == rank(joker):
            return joker, dealt, side
    return joker, dealt, None


# ---- blackjack: the shoe from its seed, the hand from its log ----
def shoe_order(seed, decks):
    cards = [(s, r) for _ in range(decks) for s in range(1, 5) for r in range(1, 14)]
    k = 0
    for i in range(len(cards) - 1, 0, -1):
        bound = i + 1
        while True:
            v = int(hashlib.sha256(f"{seed}/{k}".encode()).hexdigest()[:16], 16)
            k += 1
            if v < (1 << 64) - ((1 << 64) % bound):
                break
        j = v % bound
        cards[i], cards[j] = cards[j], cards[i]
    return cards


def total(cards):
    hard = sum(min(r, 10) for _, r in cards)
    return hard + 10 if any(r == 1 for _, r in cards) and hard + 10 <= 21 else hard


def natural(cards):
    return len(cards) == 2 and total(cards) == 21


def blackjack_hand(record, seed):
    tokens = [(t.split(":", 1) + [""])[:2] for t in record["log"].split()]
    decks = int(dict(tokens).get("decks", 0))
    passes, size = {}, 52 * decks  # a round that outlasted its shoe draws on from the seed's next passes
    shown, told = [], []

    def card_at(p):
        if p < 0 or size == 0:
            raise IndexError("a card lies outside the shoe")
        n = p // size
        if n not in passes:
            passes[n] = shoe_order(seed if n == 0 else f"{seed}/{n}", decks)
        return passes[n][p % size]

    def cards(items):
        out = []
        for item in items.split(","):
            p = int(item.split("=")[0])
            out.append(card_at(p))
            shown.append(f"{p}={out[-1][0]}:{out[-1][1]}")
            told.append(item)
        return out

    bet = int(record["bet"])
    hands, dealer = [], []
    for k, v in tokens:
        if k == "deal":
            first = cards(v)
            hands = [{"cards": first, "stake": bet, "done": natural(first), "doubled": False}]
        elif k == "dealer":
            dealer = cards(v)
    insurance, back, surrendered, forfeited = 0, 0, False, False

    def active():
        return next((h for h in hands if not (h["done"] or total(h["cards"]) > 21)), None)

    for k, v in tokens:
        h = active()
        # Every card the log names is read, even one a finished hand cannot take: the cards
        # line compares each position the table names.
        if k == "hit":
            drawn = cards(v)
            if h:
                h["cards"] += drawn
        elif k == "double":
            drawn = cards(v)
            if h:
                h["cards"] += drawn
                h["stake"] *= 2
                h["done"] = h["doubled"] = True
        elif k == "stand" and h:
            h["done"] = True
        elif k == "insure":
            insurance = bet // 2
        elif k == "surrender":
            surrendered = True
        elif k == "forfeit":
            forfeited = True
        elif k == "back":
            back = int(v)
        elif k == "split":
            second = hands[0]["cards"].pop()
            hands.append({"cards": [second], "stake": bet, "done": False, "doubled": False})
            if second[1] == 1:
                drawn = cards(v)
                for hand, card in zip(hands, drawn):
                    hand["cards"].append(card)
                    hand["done"] = True
    staked = insurance + sum(h["stake"] for h in hands)
    if surrendered:
        returned = bet // 2
    elif forfeited:
        returned = 0
    else:
        dealer_bj, dt = natural(dealer), total(dealer)
        returned = 2 * insurance if insurance and dealer_bj else 0
        for h in hands:
            nat = len(hands) == 1 and natural(h["cards"])
            t = total(h["cards"])
            if t > 21:
                continue
            if dealer_bj:
                returned += h["stake"] if nat else 0
            elif nat or dt > 21 or t > dt:
                returned += 2 * h["stake"]
            elif t == dt:
                returned += h["stake"]
    lines = {"cards": " ".join(shown)}
    if len(dealer) > 1:
        ruled = [dealer[0]]
        for card in dealer[1:]:
            if total(ruled) >= 17:
                break
            ruled.append(card)
        lines["dealer draws"] = str(len(ruled)) + (" and short" if total(ruled) < 17 else "")
    lines["staked"] = str(staked + back)
    lines["returned"] = str(returned + back)
    return "cards " + " ".join(shown), lines, " ".join(told)


def recorded_value(rec, what):
    return {"dealer draws": None}.get(what, rec.get(what))


def check(record):
    game, rnd = record.get("game", ""), record.get("round", "")
    out = {"game": game, "round": rnd, "lines": {}, "deal": ""}
    seed, rec = record.get("serverSeed"), record.get("recorded", {})
    if not seed:
        out["verdict"] = "not revealed"
        return out
    lines, against = {"commitment": commitment_of(seed)}, {"commitment": record.get("commitment")}
    try:
        if game == "blackjack":
            out["deal"], more, told = blackjack_hand(record, seed)
            lines.update(more)
            against.update({"cards": told, "staked": str(rec.get("staked")), "returned": str(rec.get("returned"))})
        else:
            rand = randomness(seed, record["clientSeed"], int(record["counter"]))
            if game == "andarbahar":
                joker, dealt, winner = andar_bahar_deal(andar_bahar_deck(rand, int(record["subRound"])))
                stakes = dict(t.split(":") for t in record["log"].split())
                out["deal"] = f"joker {joker}, then " + " ".join(dealt)
                lines.update({"joker": joker, "cards": " ".join(dealt), "winner": winner,
                              "payout": str(2 * int(stakes.get(winner, 0)))})
                against.update({"joker": rec.get("joker"), "cards": " ".join(rec.get("cards", [])),
                                "winner": rec.get("winner"), "payout": str(rec.get("payout"))})
            else:
                sol = int(rand[:16], 16)
                out["deal"] = "deck " + " ".join(solitaire_deck(sol))
                lines["round seed"] = str(sol)
                against["round seed"] = str(rec.get("seed"))
    except (KeyError, ValueError, IndexError) as e:
        out["verdict"] = "unreadable"
        out["problem"] = repr(e)
        return out
    out["lines"] = lines
    bad = [w for w in lines if w in against and lines[w] != against[w]]
    if "dealer draws" in lines:
        dealer = next(t for t in record["log"].split() if t.startswith("dealer:"))
        if lines["dealer draws"] != str(len(dealer[7:].split(","))):
            bad.append("dealer draws")
    out["verdict"] = "mismatch" if bad else "verified"
    out["problem"] = ", ".join(bad)
    return out


def rounds_in(doc):
    doc = doc.get("rounds", doc) if isinstance(doc, dict) else doc
    return doc if isinstance(doc, list) else [doc]


def main(paths):
    status = 0
    for path in paths:
        with open(path) as f:
            for record in rounds_in(json.load(f)):
                result = check(record)
                status = max(status, 1 if result["verdict"] in ("mismatch", "unreadable") else 0)
                print(json.dumps(result))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
