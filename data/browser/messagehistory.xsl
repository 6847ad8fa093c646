<?xml version="1.0" encoding="UTF-8"?>
<!-- The message history with a friend. [STYLEROOT] stands for the data folder. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:template match="/messages">
    <html>
      <head>
        <meta charset="utf-8"/>
        <title>Message history</title>
        <meta name="styleroot" content="[STYLEROOT]"/>
        <style>
          body { font-family: "Liberation Sans", Arial, sans-serif; font-size: 10pt; margin: 10px; background: #f4f4f4; color: #222; }
          h1 { font-size: 13pt; margin: 0 0 10px 0; }
          .message { margin: 6px 0; padding: 6px 10px; border-radius: 6px; max-width: 75%; }
          .in { background: #fff; border: 1px solid #ccc; }
          .out { background: #dcefd8; border: 1px solid #9c9; margin-left: auto; }
          .meta { color: #777; font-size: 8pt; }
          .subject { font-weight: bold; }
          .empty { color: #888; font-style: italic; }
        </style>
      </head>
      <body>
        <h1>Message history</h1>
        <xsl:if test="not(message)"><p class="empty">No messages.</p></xsl:if>
        <xsl:for-each select="message">
          <div class="message {@direction}">
            <div class="meta"><xsl:value-of select="@from"/> &#8594; <xsl:value-of select="@to"/>, <xsl:value-of select="@added"/></div>
            <xsl:if test="string(subject)"><div class="subject"><xsl:value-of select="subject"/></div></xsl:if>
            <div class="body"><xsl:value-of select="body"/></div>
          </div>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
