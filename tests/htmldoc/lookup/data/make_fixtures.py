#!/usr/bin/env python3
"""Makes the reference lists the lookup-table tests compare against, from sources that know
nothing of this program:

  css3-colors.txt   the CSS Color Module Level 3 keywords with their #rrggbb values, taken from
                    Debian's vim-runtime (/usr/share/vim/vim90/colors/lists/csscolors.vim)
  html-entities.txt the HTML 4 entity names for the characters 160-255 and for quot, amp, lt,
                    gt and trade, with their Unicode code points, from Python's html.entities

Run it from this folder: python3 make_fixtures.py
"""
import html.entities
import re

src = open('/usr/share/vim/vim90/colors/lists/csscolors.vim').read()
colors = re.findall(r"'css_([a-z]+)':\s*'(#[0-9a-fA-F]{6})'", src)
with open('css3-colors.txt', 'w') as f:
    for name, value in colors:
        f.write(f'{name} {value.lower()}\n')

names = {n: c for n, c in html.entities.name2codepoint.items()
         if 160 <= c <= 255 or n in ('quot', 'amp', 'lt', 'gt', 'trade')}
with open('html-entities.txt', 'w') as f:
    for name, code in sorted(names.items(), key=lambda item: (item[1], item[0])):
        f.write(f'{name} {code}\n')
