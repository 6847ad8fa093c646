<?xml version="1.0" encoding="UTF-8"?>
<!-- A raw feed opened in a browser tab: its channel, a subscribe link and its items.
     Works on RSS 0.9x/2.0, RDF (RSS 1.0) and Atom by local names. [FEEDURL] is replaced by the
     feed's "feed:" address after the transformation. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>

  <xsl:variable name="channel" select="/*/*[local-name()='channel'] | /*[local-name()='feed']"/>
  <xsl:variable name="items" select="//*[local-name()='item'] | /*[local-name()='feed']/*[local-name()='entry']"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta charset="utf-8"/>
        <title><xsl:value-of select="$channel/*[local-name()='title']"/></title>
        <style>
          body { font-family: "Liberation Sans", Arial, sans-serif; font-size: 10pt; margin: 0; color: #222; background: #fff; }
          .head { background: #2f4f6f; color: #fff; padding: 12px 16px; }
          .head h1 { font-size: 15pt; margin: 0 0 4px 0; }
          .head p { margin: 0; color: #dde; }
          .subscribe { display: inline-block; margin-top: 8px; padding: 4px 10px; background: #f0a030; color: #000; text-decoration: none; border-radius: 3px; }
          .item { padding: 8px 16px; border-bottom: 1px solid #ddd; }
          .item a.title { font-weight: bold; color: #1a4a8a; text-decoration: none; }
          .date { color: #888; font-size: 8pt; }
        </style>
      </head>
      <body>
        <div class="head">
          <h1><xsl:value-of select="$channel/*[local-name()='title']"/></h1>
          <p><xsl:value-of select="$channel/*[local-name()='description' or local-name()='subtitle' or local-name()='tagline']"/></p>
          <a id="subscribe" class="subscribe" href="[FEEDURL]">Subscribe to this feed</a>
        </div>
        <xsl:for-each select="$items">
          <div class="item">
            <xsl:variable name="href">
              <xsl:choose>
                <xsl:when test="*[local-name()='link'][@href]"><xsl:value-of select="*[local-name()='link'][not(@rel) or @rel='alternate'][1]/@href"/></xsl:when>
                <xsl:otherwise><xsl:value-of select="normalize-space(*[local-name()='link'])"/></xsl:otherwise>
              </xsl:choose>
            </xsl:variable>
            <a class="title" href="{$href}"><xsl:value-of select="*[local-name()='title']"/></a>
            <div class="date"><xsl:value-of select="*[local-name()='pubDate' or local-name()='date' or local-name()='updated' or local-name()='issued']"/></div>
            <!-- A description is HTML carried as text: shown as HTML, not as its tags. The page is
                 shown without scripts, as the article pages are. -->
            <div class="description"><xsl:value-of disable-output-escaping="yes" select="*[local-name()='description' or local-name()='summary']"/></div>
          </div>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
