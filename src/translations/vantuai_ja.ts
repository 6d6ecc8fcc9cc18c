<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>DetailView</name>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>&amp;Yes</source>
        <comment>Qt's catalogue reads はい(&amp;Y); the program's own boxes read はい, and so do the standard ones.</comment>
        <translation>はい</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <comment>Qt's catalogue reads いいえ(&amp;N); as above.</comment>
        <translation>いいえ</translation>
    </message>
</context>
</TS>
