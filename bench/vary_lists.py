#!/usr/bin/env python3
"""Writes three realistic lists (fams.txt, names.txt, otch.txt, Windows-1251, CR LF) made
another way than morvane-bench make-lists, so that a figure does not rest on one generator.

Usage: bench/vary_lists.py DIR SIZE [SEED]   (SIZE entries a list; SEED 1 unless given)

Every entry is drawn at random from the real names of bench/data/names-ru, with the variations
a real list holds: surnames of the other sex, double surnames (hyphenated, now and then with a
space), diminutives and short forms of first names, patronymics of the other sex, in their
spoken form (Иваныч) and made from any man's name, and entries typed in capitals or small
letters, with ё written as е, or with a letter left out or doubled.
"""
import pathlib
import random
import sys

DATA = pathlib.Path(__file__).resolve().parent / "data" / "names-ru"


def read(sex, name):
    text = (DATA / sex / name).read_bytes().decode("cp1251")
    return [line.strip() for line in text.splitlines() if line.strip()]


def swap_ending(word, pairs):
    """The word with the first matching ending of `pairs` replaced; None when none matches."""
    for ending, other in pairs:
        if word.endswith(ending) and len(word) > len(ending) + 1:
            return word[: len(word) - len(ending)] + other
    return None


SURNAME_SEX = [("ская", "ский"), ("цкая", "цкий"), ("ская", "ской"), ("ова", "ов"), ("ева", "ев"), ("ёва", "ёв"),
               ("ина", "ин"), ("ына", "ын"), ("ая", "ий"), ("ский", "ская"), ("цкий", "цкая"), ("ской", "ская"),
               ("ов", "ова"), ("ев", "ева"), ("ёв", "ёва"), ("ин", "ина"), ("ын", "ына"), ("ий", "ая"), ("ой", "ая")]
PATRONYMIC_SEX = [("ович", "овна"), ("евич", "евна"), ("ьич", "инична"), ("ич", "ична"), ("овна", "ович"),
                  ("евна", "евич"), ("инична", "ьич"), ("ична", "ич")]
PATRONYMIC_SPOKEN = [("ьевич", "ьич"), ("ович", "ыч"), ("евич", "ич"), ("овна", "на"), ("евна", "на")]
DIMINUTIVES = ["ка", "очка", "ечка", "енька", "онька", "уля", "уша", "ушка", "юша", "ик", "ёк", "ша", "ся", "ня"]


class Maker:
    def __init__(self, seed):
        self.random = random.Random(seed)
        self.fams = {sex: read(sex, "fams.txt") for sex in ("male", "female")}
        self.names = read("male", "names.txt") + read("female", "names.txt")
        self.otchs = read("male", "otch.txt") + read("female", "otch.txt")
        self.fathers = read("male", "names.txt")

    def chance(self, share):
        return self.random.random() < share

    def typed(self, entry):
        """As typed: now and then in capitals or in small letters, with ё as е, or with a slip."""
        roll = self.random.random()
        if roll < 0.04:
            entry = entry.upper()
        elif roll < 0.07:
            entry = entry.lower()
        if self.chance(0.5):
            entry = entry.replace("ё", "е").replace("Ё", "Е")
        roll = self.random.random()
        if roll < 0.1 and len(entry) > 3:
            at = self.random.randrange(1, len(entry))
            # a letter left out, or struck twice
            return entry[:at] + entry[at + 1 :] if roll < 0.05 else entry[:at] + entry[at] + entry[at:]
        return entry

    def surname(self):
        sex = self.random.choice(("male", "female"))
        roll = self.random.random()
        if roll < 0.15:
            joint = " " if self.chance(0.2) else "-"
            return self.random.choice(self.fams[sex]) + joint + self.random.choice(self.fams[sex])
        real = self.random.choice(self.fams[sex])
        if roll < 0.35:
            return swap_ending(real, SURNAME_SEX) or real
        return real

    def first_name(self):
        real = self.random.choice(self.names)
        roll = self.random.random()
        if roll < 0.25:
            stem = real[:-1] if real[-1] in "аяйь" else real
            return stem + self.random.choice(DIMINUTIVES)
        if roll < 0.35 and len(real) > 4:
            return real[: self.random.randint(3, 4)] + self.random.choice(("а", "я", "ша", "ня"))
        return real

    def patronymic(self):
        roll = self.random.random()
        if roll < 0.3:
            return self.of_father(self.random.choice(self.fathers), self.chance(0.5))
        real = self.random.choice(self.otchs)
        if roll < 0.45:
            return swap_ending(real, PATRONYMIC_SEX) or real
        if roll < 0.55:
            return swap_ending(real, PATRONYMIC_SPOKEN) or real
        return real

    @staticmethod
    def of_father(father, daughter):
        """The patronymic from a father's name by the common rule: -ович/-овна, -евич/-евна after
        a soft ending."""
        if father.endswith(("й", "ь")):
            return father[:-1] + ("евна" if daughter else "евич")
        if father.endswith(("а", "я")):
            return father[:-1] + ("ична" if daughter else "ич")
        return father + ("овна" if daughter else "ович")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1])
    size = int(sys.argv[2])
    maker = Maker(int(sys.argv[3]) if len(sys.argv) == 4 else 1)
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in (("fams.txt", maker.surname), ("names.txt", maker.first_name), ("otch.txt", maker.patronymic)):
        lines = [maker.typed(make()) for _ in range(size)]
        (folder / name).write_bytes("".join(line + "\r\n" for line in lines).encode("cp1251"))


if __name__ == "__main__":
    main()
